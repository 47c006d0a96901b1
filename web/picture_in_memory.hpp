// The page's destination: the picture's bytes in memory, for the page to take. Nothing is ever at
// a picture's name in the page but the capture itself, when the two names are one.
#pragma once

#include <string>
#include <vector>

#include "convert/destination.hpp"

namespace web {

class PictureInMemory final : public convert::Destination, public platform::ByteSink {
 public:
  PictureInMemory(const std::string& capture_name, const std::string& picture_name)
      : own_name_(capture_name == picture_name) {}

  convert::Refusal may_write() override {
    return own_name_ ? convert::Refusal::own_picture : convert::Refusal::none;
  }
  platform::ByteSink* create(convert::Refusal&) override { return this; }
  convert::Refusal commit() override {
    placed_ = true;
    return convert::Refusal::none;
  }
  convert::Refusal give_up() override {
    std::vector<unsigned char>().swap(bytes_);
    return convert::Refusal::cannot_write;
  }
  std::string left_behind() const override { return {}; }
  void write(const unsigned char* data, std::size_t size) override {
    bytes_.insert(bytes_.end(), data, data + size);
  }

  // The picture once it is in place; nullptr before that, or when it was not written.
  const std::vector<unsigned char>* placed() const { return placed_ ? &bytes_ : nullptr; }

 private:
  bool own_name_;
  bool placed_ = false;
  std::vector<unsigned char> bytes_;
};

}  // namespace web
