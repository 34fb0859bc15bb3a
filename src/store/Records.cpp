/*
 * Converts between the stored bytes of the records and the values the program works with. The load
 * and store helpers handle one field at a time and bound each copy by the field's size, and the
 * record methods build on them or copy whole byte ranges. The caller must supply a pointer to the
 * complete field.
 */
#include "store/Records.h"

#include <algorithm>
#include <cstring>

namespace korva {

std::string LoadShortString(const uint8_t* p, int capacity) {
  // A length byte above the capacity only occurs in a damaged file; clamping keeps the read inside
  // the field instead of running into the next one.
  const int length = std::min<int>(p[0], capacity);
  return std::string(reinterpret_cast<const char*>(p + 1), static_cast<size_t>(length));
}

// The length goes into one byte, so capacity must not exceed 255. With capacity 2, "1" is stored
// as 1, '1', 0.
void StoreShortString(uint8_t* p, int capacity, std::string_view text) {
  const size_t length = std::min(text.size(), static_cast<size_t>(capacity));
  p[0] = static_cast<uint8_t>(length);
  std::memcpy(p + 1, text.data(), length);
  std::memset(p + 1 + length, 0, static_cast<size_t>(capacity) - length);
}

std::string LoadFixed(const uint8_t* p, int width) {
  // A negative width is taken as 0, because converted to size_t it would become a huge length.
  return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(std::max(width, 0)));
}

std::string LoadFixedToNul(const uint8_t* p, int width) {
  const auto* begin = reinterpret_cast<const char*>(p);
  const size_t n = static_cast<size_t>(std::max(width, 0));
  const void* nul = std::memchr(begin, 0, n);
  return std::string(begin, nul ? static_cast<const char*>(nul) - begin : n);
}

// The padding is part of what LoadFixed and LoadFixedToNul read back: a 4-character text in a
// field of 20 returns with 16 trailing spaces.
void StoreFixed(uint8_t* p, int width, std::string_view text) {
  const size_t n = static_cast<size_t>(std::max(width, 0));
  const size_t length = std::min(text.size(), n);
  std::memcpy(p, text.data(), length);
  std::memset(p + length, ' ', n - length);
}

Cite Cite::Load(const uint8_t* p) { return Cite{p[0], p[1], LoadInt16(p + 2), p[4]}; }

void Cite::Store(uint8_t* p) const {
  p[0] = Volume;
  p[1] = Series;
  StoreInt16(p + 2, Page);
  p[4] = Year;
}

std::array<uint8_t, PrimeEntry::kReserved34Size> PrimeEntry::Reserved34() const {
  std::array<uint8_t, kReserved34Size> out{};
  std::copy_n(bytes.begin() + kReserved34, kReserved34Size, out.begin());
  return out;
}

void PrimeEntry::SetReserved34(const std::array<uint8_t, kReserved34Size>& v) {
  std::copy(v.begin(), v.end(), bytes.begin() + kReserved34);
}

HdrBody HdrRecord::Body() const {
  HdrBody body{};
  std::copy_n(bytes.begin() + kBody, kHdrBodySize, body.begin());
  return body;
}

void HdrRecord::SetBody(const HdrBody& body) {
  std::copy(body.begin(), body.end(), bytes.begin() + kBody);
}

HdrRecord HdrRecord::FromBody(uint8_t type, const HdrBody& body) {
  HdrRecord r;
  r.SetType(type);
  r.SetBody(body);
  return r;
}

void EndRecord::CopyVolumeFields(const VolumeRecord& volume) {
  std::copy_n(volume.bytes.begin() + kVolumeCopyFrom, kVolumeCopySize, bytes.begin() + kVolumeCopy);
}

ContinuationRecord ContinuationRecord::FromEnd(const HdrRecord& old, int32_t continueAt) {
  // The whole old record is copied first; ContinueAt then overwrites bytes 1..4, where an end
  // record keeps VolumeStartRef, so that value is lost.
  ContinuationRecord r(old);
  r.SetType(kContinuationRecordType);
  r.SetContinueAt(continueAt);
  return r;
}

bool DocketBody::HasComplianceDkt() const {
  for (int i = 0; i < kDocketWidth; ++i) {
    // Both count as blank, since StoreFixed pads with spaces and a zeroed body holds NULs.
    const uint8_t c = bytes[kComplianceDkt + i];
    if (c != ' ' && c != 0) return true;
  }
  return false;
}

bool ApplyComplianceCiteRule(DocketBody& body) {
  if (!body.HasComplianceDkt()) return false;
  Cite cite = body.ComplianceCite();
  if (cite.Year >= 90 && cite.Year <= 98) return false;
  // Already marked as no cite, so applying the rule a second time reports no change. A year byte
  // of 96 is left alone above, while 0 or 99 gets page -1 below, with volume, series and year
  // kept.
  if (cite.Page == -1) return false;
  cite.Page = -1;
  body.SetComplianceCite(cite);
  return true;
}

}  // namespace korva
