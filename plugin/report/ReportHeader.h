// The values a report section's header block names: when, by whom and where
// the run was reported, and which host and module produced it. A value that
// cannot be obtained is empty.
#pragma once

#include <ctime>
#include <string>

namespace lintel {

// Local date and time as MM/DD/YY HH:MM:SS, 24-hour clock.
std::string ReportDate(std::time_t when);
// The name of the user the host runs as.
std::string ReportUserName();
// The computer's name, cut to the 15 characters a network name may have.
std::string ReportComputerName();
// The host's interface version as major.minor.
std::string ReportHostVersion();
// The day the module was compiled, as the compiler writes it ("Jan 12 2022").
std::string ReportBuildDate();

}  // namespace lintel
