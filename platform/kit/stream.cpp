/*
 * Turns typed values into bytes and back on top of the virtual Read and Write. The typed methods
 * go through ReadBlock and WriteBlock, which turn a short transfer into an exception. No type tags
 * are stored, so items must be read in the order they were written.
 */
#include "platform/kit/stream.h"

#include <algorithm>
#include <cstring>

namespace {

// Little-endian on every platform, whatever the host byte order.
void PutLE(uint8_t* out, uint64_t v, int bytes) {
  // The lowest byte goes first: 0x1234 in two bytes becomes 34 12.
  for (int i = 0; i < bytes; ++i) out[i] = uint8_t(v >> (8 * i));
}
uint64_t GetLE(const uint8_t* in, int bytes) {
  uint64_t v = 0;
  // Widened before the shift, since shifting a 32-bit int by 32 or more is undefined.
  for (int i = 0; i < bytes; ++i) v |= uint64_t(in[i]) << (8 * i);
  return v;
}

}  // namespace

void TDXStream::ReadBlock(void* data, size_t size) {
  if (size == 0) return;
  // Bytes that did arrive stay consumed; the position is not put back.
  if (Read(data, size) != size) throw EDXStreamError(kCouldNotRead);
}

int32_t TDXStream::ReadInteger() {
  uint8_t b[4];
  ReadBlock(b, 4);
  return int32_t(uint32_t(GetLE(b, 4)));
}

bool TDXStream::ReadBoolean() {
  uint8_t b;
  ReadBlock(&b, 1);
  // Any byte other than 0 reads as true, not just the 1 that WriteBoolean stores.
  return b != 0;
}

uint16_t TDXStream::ReadWord() {
  uint8_t b[2];
  ReadBlock(b, 2);
  return uint16_t(GetLE(b, 2));
}

double TDXStream::ReadDouble() {
  uint8_t b[8];
  ReadBlock(b, 8);
  const uint64_t bits = GetLE(b, 8);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

std::string TDXStream::ReadString() {
  const uint16_t n = ReadWord();
  std::string s(n, '\0');
  ReadBlock(s.data(), n);
  return s;
}

void TDXStream::WriteBlock(const void* data, size_t size) {
  if (size == 0) return;
  if (Write(data, size) != size) throw EDXStreamError(kCouldNotWrite);
}

void TDXStream::WriteInteger(int32_t value) {
  uint8_t b[4];
  PutLE(b, uint32_t(value), 4);
  WriteBlock(b, 4);
}

void TDXStream::WriteBoolean(bool value) {
  const uint8_t b = value ? 1 : 0;
  WriteBlock(&b, 1);
}

void TDXStream::WriteWord(uint16_t value) {
  uint8_t b[2];
  PutLE(b, value, 2);
  WriteBlock(b, 2);
}

void TDXStream::WriteDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  uint8_t b[8];
  PutLE(b, bits, 8);
  WriteBlock(b, 8);
}

void TDXStream::WriteString(const std::string& value) {
  // Without this check the cast below would wrap, storing 65536 as length 0.
  if (value.size() > 0xFFFF) {
    throw EDXStreamError("A string of more than 65535 bytes cannot be stored in a settings stream");
  }
  WriteWord(uint16_t(value.size()));
  // A refused write of the characters is reported like any other, so that a short stream is
  // never taken for a stored one.
  WriteBlock(value.data(), value.size());
}

size_t TDXMemoryStream::Read(void* data, size_t size) {
  // position_ advances only by n, which is capped at the bytes left, so the subtraction does not
  // wrap.
  const size_t n = std::min(size, bytes_.size() - position_);
  if (n > 0) std::memcpy(data, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

size_t TDXMemoryStream::Write(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Appending leaves position_ alone, so reading continues where it stopped.
  bytes_.insert(bytes_.end(), p, p + size);
  return size;
}
