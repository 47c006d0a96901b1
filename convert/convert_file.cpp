/*
 * Joins a conversion to files or standard streams: up to complete_size bytes of the capture are
 * read before the destination is made, and convert() works on both.
 */
#include "convert/convert_file.hpp"

#include "convert/picture_file.hpp"
#include "convert/standard_output_picture.hpp"
#include "platform/standard_streams.hpp"

namespace convert {

platform::FileBytes capture_bytes(const std::string& name) {
  if (name == standard_stream) return platform::read_standard_input(capture::complete_size);
  return platform::read_file(name, capture::complete_size);
}

Outcome convert_file(const Program& program, const Job& job) {
  const platform::FileBytes file = capture_bytes(job.capture_name);
  // Each name is tested on its own, so the capture, the picture or both can be piped.
  if (job.picture_name == standard_stream) {
    StandardOutputPicture destination;
    return convert(program, job, file, destination);
  }
  // Standard input is no file that the picture could overwrite.
  const bool piped = job.capture_name == standard_stream;
  PictureFile destination(piped ? std::string() : job.capture_name, job.picture_name);
  return convert(program, job, file, destination);
}

}  // namespace convert
