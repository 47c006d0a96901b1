// The programs' destination: the picture's file. Before it is written, what is at the picture's
// name is looked at: a capture there (it begins with the capture signature; a link there is
// followed) is never replaced; something there that cannot be read may not be replaced; a picture
// that this run has made from another capture, known by the file's identity so that two spellings
// of one name count as one (and, in a folder that ignores case, by the case-folded name), is not
// replaced either. The bytes go to a temporary file that is put
// in place by a rename (platform::OutputFile).
#pragma once

#include <optional>
#include <string>

#include "convert/destination.hpp"
#include "platform/file_stream.hpp"

namespace convert {

class PictureFile final : public Destination {
 public:
  PictureFile(std::string capture_name, std::string picture_name)
      : capture_name_(std::move(capture_name)), picture_name_(std::move(picture_name)) {}

  Refusal may_write() override;
  platform::ByteSink* create(Refusal& refusal) override;
  Refusal commit() override;
  Refusal give_up() override;
  std::string left_behind() const override;

 private:
  Refusal unwritten() const;

  std::string capture_name_, picture_name_;
  std::optional<platform::OutputFile> file_;
};

}  // namespace convert
