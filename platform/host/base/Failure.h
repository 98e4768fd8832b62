// What the host's own operations raise when they cannot be done: a file a
// person keeps beside a run (settings, a sequence, terms) that cannot be read
// or used, a plug-in module that cannot be loaded, a command line that cannot
// be used. The message is one line a person can act on.
//
// Services offered to plug-ins raise sdk::HostError instead, which carries
// the code a plug-in sees; a Failure that reaches a function table becomes
// one there (TableEntry). Only the command line turns failures into a
// message and an exit status.
#pragma once

#include <stdexcept>

namespace host {

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace host
