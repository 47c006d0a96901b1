/*
 * Turns a reader's verdict into a refusal, and a refusal into the finished lines a program prints.
 * A conversion's verdict goes through refusal_of() first; refusal_lines() then picks the wording,
 * taking the capture's state from verdict_words() and the layout lines from the program's row. The
 * functions keep no state and print nothing: they return strings of their own, without line ends.
 */
#include "convert/messages.hpp"

#include "convert/program.hpp"

namespace convert {

// Several verdicts share their name with a refusal, but the enums are separate types, so a new
// verdict needs its own case here or it comes out as none.
Refusal refusal_of(capture::Verdict verdict) {
  switch (verdict) {
    case capture::Verdict::not_a_capture:
      return Refusal::not_a_capture;
    case capture::Verdict::newer_version:
      return Refusal::newer_version;
    case capture::Verdict::truncated:
      return Refusal::truncated;
    case capture::Verdict::unsupported_layout:
      return Refusal::unsupported_layout;
    case capture::Verdict::no_width:
      return Refusal::no_width;
    case capture::Verdict::picture:
    case capture::Verdict::out_of_memory:  // never for a whole capture, which the programs read
      break;
  }
  return Refusal::none;
}

namespace {

// Joins without adding a space, so `words` has to begin with one.
std::string the_file(const std::string& name, std::string_view words) {
  return std::string("The file ").append(name).append(words);
}

// Supplies the space that verdict_words() leaves out.
std::string the_capture(const ShownNames& names, capture::Verdict verdict) {
  return the_file(names.capture, std::string(" ").append(verdict_words(verdict)));
}

}  // namespace

std::vector<std::string> refusal_lines(Refusal refusal, const ShownNames& names,
                                       const Program& program) {
  using capture::Verdict;
  // Each enumerator returns from its own case; only a value outside the enumeration gets past the
  // switch, and it yields no lines.
  switch (refusal) {
    case Refusal::none:
      return {};
    case Refusal::cannot_open:
      return {"Could'nt open " + names.capture};
    case Refusal::cannot_read:
      return {"Could not read " + names.capture};
    case Refusal::not_a_capture:
      // Here the name itself opens the line, so the_capture(), which puts "The file" first, does
      // not fit.
      return {names.capture + " " + std::string(verdict_words(Verdict::not_a_capture))};
    case Refusal::newer_version:
      return {the_capture(names, Verdict::newer_version),
              std::string("You should use the corresponding version of ")
                  .append(program.name)
                  .append(".")};
    case Refusal::own_picture:
      return {the_file(names.capture, " would be overwritten by its own picture.")};
    case Refusal::picture_is_capture:
      return {the_file(names.picture, " is a capture; it is not replaced.")};
    case Refusal::made_in_this_run:
      return {"The picture " + names.picture +
              " was made from another capture in this run; it is not replaced."};
    case Refusal::cannot_write:
      return {"Could not write " + names.picture};
    case Refusal::truncated:
      return {the_capture(names, Verdict::truncated)};
    case Refusal::unsupported_layout:
      // The iterator pair copies the row's string views into strings, one line for each, so a
      // program may have any number of them.
      return {program.unsupported.begin(), program.unsupported.end()};
    case Refusal::no_width:
      return {the_capture(names, Verdict::no_width)};
  }
  return {};
}

std::vector<std::string> opening_lines(const ShownNames& names) {
  return {"Converting " + names.capture, "to " + names.picture};
}

std::string temporary_left_line(const std::string& shown_temporary) {
  return "The temporary file " + shown_temporary + " could not be removed.";
}

std::string truncation_warning(const ShownNames& names) {
  return "Warning: the file " + names.capture +
         " is truncated; the missing part is shown in colour 0.";
}

}  // namespace convert
