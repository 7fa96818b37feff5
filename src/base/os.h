// The few calls where Linux and Windows differ, each in the way of its own
// system, so that the rest of the game needs neither's headers: where the
// running program lies, and the local time.
#pragma once

#include <ctime>
#include <filesystem>

namespace dk {

// The running program's own file (for the data installed beside it); empty
// where the system does not say.
std::filesystem::path ExecutablePath();

// `when` by the local wall clock; false where the system cannot convert it.
bool LocalTime(std::time_t when, std::tm& local);

}  // namespace dk
