#include "convert/convert.hpp"

#include <span>

#include "convert/compression_progress.hpp"
#include "platform/console.hpp"
#include "platform/shown_name.hpp"

namespace convert {
namespace {

// Refusals and failures go to standard error, the lines that name the capture and its picture to
// standard output.
bool refuse(Refusal refusal, const ShownNames& names, const Program& program) {
  for (const std::string& line : refusal_lines(refusal, names, program)) {
    platform::console_error_line(line);
  }
  return false;
}

// The line for a temporary file that its folder would not let go. False when there is one: what
// the conversion left behind is a failure of its own.
bool nothing_left(const Destination& destination) {
  const std::string left = destination.left_behind();
  if (left.empty()) return true;
  platform::console_error_line(temporary_left_line(platform::shown_name(left)));
  return false;
}

// A read that broke before the end of the section asked about leaves no picture.
bool whole_up_to(std::size_t end, const platform::FileBytes& file, const ShownNames& names,
                 const Program& program) {
  return !file.broken_before(end) || refuse(Refusal::cannot_read, names, program);
}

// The encoder's bytes into the destination, then the picture put in place; the progress line
// ended with "Done." or "Failed.". True when the picture is in place.
bool write_picture(const Program& program, const Job& job, const capture::Capture& capture,
                   platform::ByteSink& sink, Destination& destination, const ShownNames& names) {
  CompressionProgress shown(capture.geometry.height, job.quiet);
  platform::NoProgress unshown;
  platform::Progress& progress =
      program.shows_progress ? static_cast<platform::Progress&>(shown) : unshown;
  const bool written = job.encoder(capture.picture(), capture.colours, sink, progress);
  const Refusal refusal = written ? destination.commit() : destination.give_up();
  if (program.shows_progress) {
    platform::console_line(refusal == Refusal::none ? done : failed);
  }
  const bool placed = refusal == Refusal::none || refuse(refusal, names, program);
  return nothing_left(destination) && placed;
}

// After the picture's name: a file that ends inside the register block, a read that broke inside
// it, then the register block's own verdicts.
Refusal register_refusal(capture::Verdict verdict, const platform::FileBytes& file) {
  if (verdict == capture::Verdict::truncated) return Refusal::truncated;
  if (file.broken_before(capture::registers_end)) return Refusal::cannot_read;
  return refusal_of(verdict);
}

}  // namespace

Examination examine(const platform::FileBytes& file, Destination& destination) {
  Examination found;
  if (!file.opened) {
    found.refusal = Refusal::cannot_open;
    return found;
  }
  if (file.broken_before(capture::header_size)) {
    found.refusal = Refusal::cannot_read;
    return found;
  }
  found.capture = capture::read_capture(std::span(file.bytes.get(), file.asked), file.size);
  const capture::Verdict verdict = found.capture.verdict;
  if (verdict == capture::Verdict::not_a_capture || verdict == capture::Verdict::newer_version) {
    found.refusal = refusal_of(verdict);
    return found;
  }
  found.named = true;
  found.refusal = destination.may_write();
  if (found.refusal == Refusal::none) found.refusal = register_refusal(verdict, file);
  return found;
}

Outcome convert(const Program& program, const Job& job, const platform::FileBytes& file,
                Destination& destination) {
  const Examination found = examine(file, destination);
  const ShownNames names{platform::shown_name(job.capture_name),
                         platform::shown_name(job.picture_name)};
  if (found.named) {
    for (const std::string& line : opening_lines(names)) platform::console_line(line);
  }
  if (found.refusal != Refusal::none) {
    refuse(found.refusal, names, program);
    return Outcome::not_converted;
  }
  if (found.capture.short_file) platform::console_error_line(truncation_warning(names));
  if (!whole_up_to(program.file_before_planes ? capture::colours_end : capture::complete_size, file,
                   names, program)) {
    return Outcome::not_converted;
  }
  Refusal refusal = Refusal::none;
  platform::ByteSink* sink = destination.create(refusal);
  if (sink == nullptr) {
    refuse(refusal, names, program);
    nothing_left(destination);
    return Outcome::not_converted;
  }
  if (!whole_up_to(capture::complete_size, file, names, program)) {
    destination.give_up();
    nothing_left(destination);
    return Outcome::not_converted;
  }
  if (!write_picture(program, job, found.capture, *sink, destination, names)) {
    return Outcome::not_converted;
  }
  return found.capture.short_file ? Outcome::converted_truncated : Outcome::converted;
}

}  // namespace convert
