/*
 * Wraps getopt_long, which works on C arrays and global state, as a function from argument strings
 * to options and operands. A GetoptScan is built for one parse: its constructor lays out the
 * argument and option tables, and Run then calls getopt_long until the options end. ValueOf gives
 * a spec the number getopt_long returns for it, and SpecOf searches by the same number to find the
 * spec again. Refusals become a UsageError worded from the argument at fault. As the getopt state
 * is global, two parses must not overlap.
 */
#include "platform/host/batch/OptionParser.h"

#include <getopt.h>

#include <algorithm>

#include <stdexcept>

namespace host {
namespace {

// Values getopt_long returns for long options without a short form, above
// every character.
constexpr int kLongOnlyBase = 256;

// A short name is its own value, 'o' being 111; a long-only spec at index 2 gets 258. The cast to
// unsigned char keeps a character from turning negative and being taken for the -1 that ends the
// options.
int ValueOf(const OptionSpec& spec, std::size_t index) {
    return spec.shortName != 0 ? static_cast<unsigned char>(spec.shortName)
                               : kLongOnlyBase + static_cast<int>(index);
}

// Prefers the long name, so a report given as -o is still called --report in messages.
std::string NameOf(const OptionSpec& spec) {
    return spec.longName.empty() ? std::string{'-', spec.shortName} : "--" + std::string(spec.longName);
}

// The option as written, without any "=value".
std::string Written(std::string_view argument) {
    return std::string(argument.substr(0, argument.find('=')));
}

// Why getopt_long refused a long option that is no option's name: it
// begins more than one name, or none.
std::string RefusedLongOption(std::string_view written, std::span<const OptionSpec> specs) {
    // Expects written to start with two dashes. getopt_long accepts shortened names, so with
    // "report" and "resume" as specs, "--re" begins both and is ambiguous.
    const std::string_view name = written.substr(2);
    const auto begun = std::count_if(specs.begin(), specs.end(), [&](const OptionSpec& spec) {
        return !spec.longName.empty() && spec.longName.starts_with(name);
    });
    if (begun > 1) {
        return "ambiguous option " + std::string(written);
    }
    // A name that fits one spec was recognised, and a missing value is reported separately as ':',
    // so what remains is a value given to a flag.
    if (begun == 1) {
        return std::string(written) + " takes no value";
    }
    return "unknown option " + std::string(written);
}

// getopt_long keeps its place in globals: a fresh start for every parse,
// and no message of its own.
class GetoptScan {
public:
    GetoptScan(const std::vector<std::string>& arguments, std::span<const OptionSpec> specs) : specs_(specs) {
        strings_.reserve(arguments.size() + 1);
        // getopt_long starts reading at argv[1], so the first place needs a program name.
        strings_.emplace_back("lintel");
        strings_.insert(strings_.end(), arguments.begin(), arguments.end());
        for (std::string& text : strings_) {
            // These pointers lead into strings_, which must not change from here on.
            argv_.push_back(text.data());
        }
        argv_.push_back(nullptr);
        // A leading ':' tells a missing value apart from an unknown option.
        shortOptions_ = ":";
        for (std::size_t index = 0; index < specs.size(); ++index) {
            const OptionSpec& spec = specs[index];
            if (spec.shortName != 0) {
                shortOptions_ += spec.shortName;
                if (spec.takesValue) {
                    shortOptions_ += ':';
                }
            }
            if (!spec.longName.empty()) {
                // Copied because a string_view need not end in a null character. The names are
                // gathered in a loop of their own: if the vector grew after c_str() was taken,
                // short strings would move and leave the pointers dangling.
                longNames_.emplace_back(spec.longName);
            }
        }
        std::size_t named = 0;
        for (std::size_t index = 0; index < specs.size(); ++index) {
            const OptionSpec& spec = specs[index];
            if (!spec.longName.empty()) {
                longOptions_.push_back({longNames_[named++].c_str(),
                                        spec.takesValue ? required_argument : no_argument, nullptr,
                                        ValueOf(spec, index)});
            }
        }
        // getopt_long finds the end of the table by this entry of zeros.
        longOptions_.push_back({nullptr, 0, nullptr, 0});
        ::opterr = 0;
        ::optind = 0;
    }

    ParsedArguments Run() {
        ParsedArguments parsed;
        const int count = static_cast<int>(argv_.size() - 1);
        for (;;) {
            // An optind of 0 asks for a fresh start, and scanning then begins at 1.
            const int previous = ::optind == 0 ? 1 : ::optind;
            const int value =
                ::getopt_long(count, argv_.data(), shortOptions_.c_str(), longOptions_.data(), nullptr);
            if (value == -1) {
                break;
            }
            if (value == '?' || value == ':') {
                throw UsageError(Refusal(value, previous));
            }
            const std::size_t spec = SpecOf(value);
            // optarg is null for a flag, which is recorded with an empty value.
            parsed.options.push_back({spec, NameOf(specs_[spec]), ::optarg != nullptr ? ::optarg : ""});
        }
        // getopt_long moves operands behind the options as it scans, so they are what is left from
        // optind on.
        for (int index = ::optind; index < count; ++index) {
            parsed.operands.emplace_back(argv_[static_cast<std::size_t>(index)]);
        }
        return parsed;
    }

private:
    std::size_t SpecOf(int value) const {
        for (std::size_t index = 0; index < specs_.size(); ++index) {
            if (ValueOf(specs_[index], index) == value) {
                return index;
            }
        }
        throw std::logic_error("getopt_long returned an option it was not given");
    }

    // The argument getopt_long refused: the one before optind, unless the
    // refused character sits inside a group of short options.
    std::string Refusal(int value, int previous) const {
        // After a lone "-x" at place 1, optind is 2 and the argument is at 1. In "-xn" optind
        // still stands at 1 when x is refused, so previous keeps the place from falling to 0, the
        // program name.
        const int at = std::max(previous, ::optind - 1);
        const std::string_view argument =
            at < static_cast<int>(argv_.size()) - 1 ? argv_[static_cast<std::size_t>(at)] : "";
        const bool isLong = argument.starts_with("--");
        if (value == ':') {
            // For a long option optopt may hold a value beyond the characters, so the name comes
            // from the argument itself.
            const std::string name =
                isLong ? Written(argument) : std::string{'-', static_cast<char>(::optopt)};
            return name + " needs a value";
        }
        if (isLong) {
            return RefusedLongOption(Written(argument), specs_);
        }
        return "unknown option -" + std::string(1, static_cast<char>(::optopt));
    }

    std::span<const OptionSpec> specs_;
    std::vector<std::string> strings_;
    std::vector<char*> argv_;
    std::string shortOptions_;
    std::vector<std::string> longNames_;
    std::vector<option> longOptions_;
};

}  // namespace

ParsedArguments ParseOptions(const std::vector<std::string>& arguments, std::span<const OptionSpec> specs) {
    return GetoptScan(arguments, specs).Run();
}

}  // namespace host
