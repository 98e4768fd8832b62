/*
 * Keeps entries in a vector and finds them through an index that maps a key to its place there.
 * Every change has to keep the two in step: Put appends to the vector and then tells the index,
 * Remove tells the index and then erases. A pointer value carries its destroy callback along when
 * it moves, so one holder at a time is responsible for the pointee.
 */
#include "platform/host/cabinet/Cabinet.h"

#include <stdexcept>
#include <type_traits>
#include <utility>

namespace host {

// Emptying the source leaves the callback with the new object alone, so the pointee is not
// destroyed twice.
PointerValue::PointerValue(PointerValue&& other) noexcept
    : type_(std::move(other.type_)),
      pointer_(std::exchange(other.pointer_, nullptr)),
      destroy_(std::exchange(other.destroy_, nullptr)) {}

PointerValue& PointerValue::operator=(PointerValue&& other) noexcept {
    if (this != &other) {
        Reset();
        type_ = std::move(other.type_);
        pointer_ = std::exchange(other.pointer_, nullptr);
        destroy_ = std::exchange(other.destroy_, nullptr);
    }
    return *this;
}

PointerValue::~PointerValue() {
    Reset();
}

void PointerValue::Reset() noexcept {
    if (destroy_ != nullptr) {
        // The callback is cleared before it runs, so a Reset reached again from inside it does not
        // run it a second time.
        std::exchange(destroy_, nullptr)(pointer_);
    }
    pointer_ = nullptr;
}

void Cabinet::Put(std::string_view key, Value value) {
    const auto* cabinet = std::get_if<std::unique_ptr<Cabinet>>(&value);
    if (cabinet != nullptr && *cabinet == nullptr) {
        throw std::invalid_argument("a cabinet value cannot be null");
    }
    const std::optional<std::size_t> position = Position(key);
    if (!position) {
        entries_.push_back({std::string(key), std::move(value)});
        // If the index fails to take the new key, the entry is removed again, so vector and index
        // still agree when the exception leaves.
        try {
            index_.Added(entries_, KeyOf);
        } catch (...) {
            entries_.pop_back();
            throw;
        }
        return;
    }
    Value& slot = entries_[*position].value;
    auto* oldPointer = std::get_if<PointerValue>(&slot);
    auto* newPointer = std::get_if<PointerValue>(&value);
    if (oldPointer != nullptr && newPointer != nullptr && oldPointer->SameOwnedTarget(*newPointer)) {
        // After the swap below the old value dies with the parameter; without its callback it
        // leaves the pointee to the new value.
        oldPointer->Disown();
    }
    // The old value dies when this function returns, after the cabinet is
    // consistent again, so a destroy callback that looks at it sees the new value.
    std::swap(slot, value);
}

bool Cabinet::Remove(std::string_view key) {
    const std::optional<std::size_t> position = Position(key);
    if (!position) {
        return false;
    }
    // Held until the function returns, so a destroy callback runs when the entry has already left
    // both index and vector.
    Value removed = std::move(entries_[*position].value);
    // The index is told before the erase, while the position still names this entry.
    index_.Removing(*position, entries_, KeyOf);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*position));
    return true;
}

const Cabinet::Value* Cabinet::Find(std::string_view key) const {
    const std::optional<std::size_t> position = Position(key);
    return position ? &entries_[*position].value : nullptr;
}

Cabinet::Value* Cabinet::Find(std::string_view key) {
    const std::optional<std::size_t> position = Position(key);
    return position ? &entries_[*position].value : nullptr;
}

Cabinet Cabinet::Clone() const {
    Cabinet copy;
    for (const Entry& entry : entries_) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::unique_ptr<Cabinet>>) {
                    copy.Put(entry.key, std::make_unique<Cabinet>(value->Clone()));
                } else if constexpr (std::is_same_v<T, PointerValue>) {
                    if (!value.owning()) {
                        copy.Put(entry.key, PointerValue(value.type(), value.pointer(), nullptr));
                    }
                } else {
                    copy.Put(entry.key, value);
                }
            },
            entry.value);
    }
    return copy;
}

void Cabinet::Merge(Cabinet&& source) {
    for (Entry& entry : source.entries_) {
        Put(entry.key, std::move(entry.value));
    }
    // The entries left in source are only moved-from values, so it is reset to an empty cabinet.
    source = Cabinet();
}

// Searches depth first and compares addresses, not contents.
bool Cabinet::Holds(const Cabinet* other) const {
    if (other == this) {
        return true;
    }
    for (const Entry& entry : entries_) {
        const auto* child = std::get_if<std::unique_ptr<Cabinet>>(&entry.value);
        if (child != nullptr && (*child)->Holds(other)) {
            return true;
        }
    }
    return false;
}

}  // namespace host
