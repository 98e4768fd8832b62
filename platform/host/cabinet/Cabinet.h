// The host's typed key-value container. Keys keep the order they were
// first put in; putting a key again replaces its value in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/host/cabinet/KeyIndex.h"

namespace host {

// A plug-in's pointer tagged with a type name. When it has a destroy
// callback the cabinet owns the pointee: the callback runs once, when the
// value is replaced, removed or its cabinet destroyed.
class PointerValue {
public:
    using Destroy = void (*)(void*);

    PointerValue(std::string type, void* pointer, Destroy destroy)
        : type_(std::move(type)), pointer_(pointer), destroy_(destroy) {}
    PointerValue(PointerValue&& other) noexcept;
    PointerValue& operator=(PointerValue&& other) noexcept;
    PointerValue(const PointerValue&) = delete;
    PointerValue& operator=(const PointerValue&) = delete;
    ~PointerValue();

    const std::string& type() const { return type_; }
    void* pointer() const { return pointer_; }
    bool owning() const { return destroy_ != nullptr; }

    // Same pointee under the same owner: putting it again must not destroy it.
    bool SameOwnedTarget(const PointerValue& other) const {
        return owning() && pointer_ == other.pointer_ && destroy_ == other.destroy_;
    }
    void Disown() { destroy_ = nullptr; }

private:
    void Reset() noexcept;

    std::string type_;
    void* pointer_ = nullptr;
    Destroy destroy_ = nullptr;
};

class Cabinet {
public:
    // Order of alternatives matches nothing outside; use the type, not the index.
    using Value =
        std::variant<bool, std::int32_t, double, std::u16string, std::unique_ptr<Cabinet>, PointerValue>;

    struct Entry {
        std::string key;
        Value value;
    };

    Cabinet() = default;
    Cabinet(Cabinet&&) noexcept = default;
    Cabinet& operator=(Cabinet&&) noexcept = default;
    // Copies are explicit (Clone): values can own plug-in pointers.
    Cabinet(const Cabinet&) = delete;
    Cabinet& operator=(const Cabinet&) = delete;
    ~Cabinet() = default;

    // A sub-cabinet value must not be null.
    void Put(std::string_view key, Value value);
    // False when the key was not there.
    bool Remove(std::string_view key);

    const Value* Find(std::string_view key) const;
    Value* Find(std::string_view key);

    template <typename T>
    const T* Get(std::string_view key) const {
        const Value* value = Find(key);
        return value != nullptr ? std::get_if<T>(value) : nullptr;
    }
    template <typename T>
    T* Get(std::string_view key) {
        Value* value = Find(key);
        return value != nullptr ? std::get_if<T>(value) : nullptr;
    }

    std::size_t size() const { return entries_.size(); }
    const Entry& at(std::size_t index) const { return entries_.at(index); }
    const std::vector<Entry>& entries() const { return entries_; }

    // A deep copy. Pointer values the cabinet owns (those with a destroy
    // callback) are left out: two owners would destroy the pointee twice.
    // Non-owning pointer values are copied as they are.
    Cabinet Clone() const;
    // Puts every value of source into this cabinet, in source's order.
    void Merge(Cabinet&& source);
    // Whether other is this cabinet or held somewhere inside it.
    bool Holds(const Cabinet* other) const;

private:
    static std::string_view KeyOf(const Entry& entry) { return entry.key; }
    std::optional<std::size_t> Position(std::string_view key) const {
        return index_.Find(key, entries_, KeyOf);
    }

    std::vector<Entry> entries_;
    KeyIndex index_;
};

}  // namespace host
