// The picture on standard output, for a program in a pipe: its bytes go out as the encoder makes
// them, with no temporary file, so nothing can be taken back; a picture that fails part way
// leaves its reader a piece, and the lines say that it was not written.
#pragma once

#include "convert/destination.hpp"
#include "platform/standard_streams.hpp"

namespace convert {

class StandardOutputPicture final : public Destination {
 public:
  Refusal may_write() override { return Refusal::none; }
  platform::ByteSink* create(Refusal&) override { return &output_; }
  Refusal commit() override { return output_.failed() ? Refusal::cannot_write : Refusal::none; }
  Refusal give_up() override { return Refusal::cannot_write; }
  std::string left_behind() const override { return {}; }

 private:
  platform::StandardOutput output_;
};

}  // namespace convert
