// The programs as another user runs them. Tests that run as root run a program as user 65534 to
// see what an ordinary user meets; a build inside a folder that user may not enter (a clone in
// root's home, mode 0700) is out of its reach, so run_program starts it from a copy that every
// user may reach. No test has to remember it.
#pragma once

#include <string>

namespace testing_support {

// A copy of `program` in a folder that every user may enter and run programs from, made once per
// program and removed when the tests end.
std::string reachable_copy(const std::string& program);

}  // namespace testing_support
