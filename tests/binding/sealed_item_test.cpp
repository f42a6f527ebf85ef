// The sealed form: it opens only for the same device value, file name and
// mode; each region of it, changed, gives its own refusal, and no refusal
// leaves plaintext behind.
#include <gtest/gtest.h>

#include "binding_test_util.h"
#include "sealed_item.h"

namespace {

using zel_binding::Mode;
using zel_binding::OpenStatus;
using zel_binding::Span;

const Bytes kIkm(32, 0x11), kOtherIkm(32, 0x22);
const std::string kItem = "-----BEGIN PRIVATE KEY-----\nMIIE...\n-----END PRIVATE KEY-----\n";

Span Of(const Bytes& bytes) { return Span{bytes.data(), bytes.size()}; }

Bytes Seal(Mode mode = Mode::kHost, const std::string& name = "device.key.enc") {
  Bytes sealed;
  const Bytes item = BytesOf(kItem);
  EXPECT_TRUE(zel_binding::SealItem(Crypto(), mode, Of(kIkm), name, Of(item), sealed));
  return sealed;
}

// Open opens |sealed| as the host-bound "device.key.enc" unless told
// otherwise; a refusal must leave the output empty.
OpenStatus Open(const Bytes& sealed, const Bytes& ikm = kIkm,
                const std::string& name = "device.key.enc", Mode mode = Mode::kHost) {
  Bytes plain = BytesOf("old bytes of the caller");
  const OpenStatus status = zel_binding::OpenItem(Crypto(), mode, Of(ikm), name, Of(sealed), plain);
  EXPECT_EQ(plain.empty(), status != OpenStatus::kOk);
  if (status == OpenStatus::kOk) {
    EXPECT_EQ(plain, BytesOf(kItem));
  }
  return status;
}

TEST(SealedItem, LayoutAndRoundTrip) {
  const Bytes sealed = Seal();
  ASSERT_EQ(sealed.size(), kItem.size() + zel_binding::kSealedOverhead);
  EXPECT_EQ(Bytes(sealed.begin(), sealed.begin() + 6), Hex("005a44420101"));
  EXPECT_EQ(Bytes(sealed.end() - 4, sealed.end()), Hex("005a4442"));
  EXPECT_EQ(Open(sealed), OpenStatus::kOk);
  // A fresh nonce per seal: sealing again gives other bytes.
  EXPECT_NE(Seal(), sealed);
  EXPECT_EQ(std::string(zel_binding::ModeName(Mode::kTpm2Host)), "tpm2+host");
}

TEST(SealedItem, EveryChangedRegionIsRefused) {
  const Bytes sealed = Seal();
  const size_t tag = sealed.size() - 20, tail = sealed.size() - 4;
  // Each region's first and last byte; the tag covers the header too.
  const struct { size_t at; OpenStatus expected; } cases[] = {
      {0, OpenStatus::kRefused}, {3, OpenStatus::kRefused},                // magic
      {4, OpenStatus::kUnknownVersion},                                     // version
      {5, OpenStatus::kOtherMode},                                          // mode
      {6, OpenStatus::kRefused}, {17, OpenStatus::kRefused},                // nonce
      {18, OpenStatus::kRefused}, {tag - 1, OpenStatus::kRefused},          // ciphertext
      {tag, OpenStatus::kRefused}, {tail - 1, OpenStatus::kRefused},        // tag
      {tail, OpenStatus::kRefused}, {tail + 3, OpenStatus::kRefused}};      // magic again
  for (const auto& c : cases) {
    Bytes changed = sealed;
    changed[c.at] ^= 0x04;
    EXPECT_EQ(Open(changed), c.expected) << "byte " << c.at;
  }
  // Only with both magics gone is it taken for unbound.
  Bytes both = sealed;
  both[0] ^= 1;
  both[tail] ^= 1;
  EXPECT_EQ(Open(both), OpenStatus::kNotBound);
  Bytes truncated(sealed.begin(), sealed.end() - 1);
  EXPECT_EQ(Open(truncated), OpenStatus::kRefused);
  truncated.resize(zel_binding::kSealedOverhead - 1);
  EXPECT_EQ(Open(truncated), OpenStatus::kNotBound);
}

TEST(SealedItem, OpensOnlyForTheSameDeviceFileAndMode) {
  const Bytes sealed = Seal();
  EXPECT_EQ(Open(sealed, kOtherIkm), OpenStatus::kRefused);
  EXPECT_EQ(Open(sealed, kIkm, "other.key.enc"), OpenStatus::kRefused);
  EXPECT_EQ(Open(sealed, kIkm, "device.key.enc", Mode::kTpm2), OpenStatus::kOtherMode);
  // The mode is part of the key too: a header rewritten to the reader's
  // mode fails the tag.
  Bytes relabelled = Seal(Mode::kTpm2);
  relabelled[5] = static_cast<uint8_t>(Mode::kHost);
  EXPECT_EQ(Open(relabelled), OpenStatus::kRefused);
}

TEST(SealedItem, AnUnboundItemIsNotBound) {
  EXPECT_EQ(Open(BytesOf(kItem)), OpenStatus::kNotBound);
  EXPECT_EQ(zel_binding::ReadSealedHeader(Of(BytesOf(kItem)), Mode::kHost).status,
            OpenStatus::kNotBound);
}

}  // namespace
