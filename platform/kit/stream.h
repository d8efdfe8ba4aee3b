// Settings streams: the items an asset stores in a movie, little-endian.
//
//   integer  4 bytes, signed        Boolean  1 byte, 1 or 0     word  2 bytes, unsigned
//   double   8 bytes, IEEE          string   word length n, then n bytes, no terminator
//
// A read the stream cannot satisfy raises EDXStreamError "Could not read from stream"; a write it
// refuses raises "Could not write to stream". A string longer than 65535 bytes cannot carry its
// length and is refused before anything is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class EDXStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kCouldNotRead = "Could not read from stream";
inline constexpr const char* kCouldNotWrite = "Could not write to stream";

class TDXStream {
 public:
  virtual ~TDXStream() = default;

  // Raw transfer: the number of bytes actually moved.
  virtual size_t Read(void* data, size_t size) = 0;
  virtual size_t Write(const void* data, size_t size) = 0;

  void ReadBlock(void* data, size_t size);
  int32_t ReadInteger();
  bool ReadBoolean();
  uint16_t ReadWord();
  double ReadDouble();
  std::string ReadString();

  void WriteBlock(const void* data, size_t size);
  void WriteInteger(int32_t value);
  void WriteBoolean(bool value);
  void WriteWord(uint16_t value);
  void WriteDouble(double value);
  void WriteString(const std::string& value);
};

// A stream over bytes in memory: reads from the start, writes append.
class TDXMemoryStream : public TDXStream {
 public:
  TDXMemoryStream() = default;
  explicit TDXMemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  size_t Read(void* data, size_t size) override;
  size_t Write(const void* data, size_t size) override;

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t Position() const { return position_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

// A stream that stores nothing and only counts what is written to it.
class TDXCountingStream : public TDXStream {
 public:
  size_t Read(void*, size_t) override { return 0; }
  size_t Write(const void*, size_t size) override {
    count_ += size;
    return size;
  }
  size_t Count() const { return count_; }

 private:
  size_t count_ = 0;
};
