// Where a conversion puts its picture: a file beside the capture or in the target folder for the
// programs, memory for the page. The conversion asks in this order: may_write() once the picture
// is named, create() when its bytes are about to come, commit() when they are all there.
#pragma once

#include <string>

#include "convert/messages.hpp"
#include "platform/byte_sink.hpp"

namespace convert {

class Destination {
 public:
  // Why the picture may not be written under its name, or none.
  virtual Refusal may_write() = 0;
  // The sink for the picture's bytes; nullptr, with `refusal` set, when it cannot be had.
  virtual platform::ByteSink* create(Refusal& refusal) = 0;
  // Puts the picture in place: none, or why it is not (what is at its name is then kept).
  virtual Refusal commit() = 0;
  // Gives up a picture whose encoder could not finish: why it is not written.
  virtual Refusal give_up() = 0;
  // The full name of a temporary file that could not be removed (its folder became unwritable
  // meanwhile), once the picture is in place or given up; empty when none is left.
  virtual std::string left_behind() const = 0;

 protected:
  ~Destination() = default;
};

}  // namespace convert
