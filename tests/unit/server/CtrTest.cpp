// AES-256-CTR streams, on both engines (vector AES where the CPU has it, and OpenSSL): the
// published known-answer vector, the counter as the whole 128-bit IV (checked against the openssl
// tool), and a stream that does not depend on how data is chunked.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "crypto/Ctr.h"
#include "crypto/Ed25519.h"
#include "crypto/VectorCtr.h"

namespace vesk::crypto {
namespace {

std::string hex(ByteView b) {
  static constexpr char d[] = "0123456789abcdef";
  std::string s;
  for (auto x : b) {
    s += d[x >> 4];
    s += d[x & 15];
  }
  return s;
}

// Encrypts data with `openssl enc -aes-256-ctr` (an independent implementation).
Bytes opensslCtr(const Bytes& key, const Bytes& iv, const Bytes& data) {
  const std::string in = ::testing::TempDir() + "ctr-in.bin";
  const std::string out = ::testing::TempDir() + "ctr-out.bin";
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  const std::string cmd = "openssl enc -aes-256-ctr -K " + hex(key) + " -iv " + hex(iv) + " -in " + in + " -out " + out;
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream f(out, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

constexpr CtrEngine kEngines[] = {CtrEngine::Fastest, CtrEngine::OpenSsl};

const char* engineName(CtrEngine e) { return e == CtrEngine::OpenSsl ? "OpenSSL" : "fastest"; }

Bytes keyBytes() {
  Bytes k(32);
  for (std::size_t i = 0; i < k.size(); ++i) k[i] = static_cast<std::uint8_t>(i * 3 + 1);
  return k;
}

TEST(CtrTest, CounterWrapsAsOne128BitNumberLikeOpenssl) {
  struct Case {
    const char* name;
    Bytes iv;
  } cases[] = {
      {"all ones: wraps to zero", Bytes(16, 0xFF)},
      {"carry from the low into the high 64 bits",
       {0, 0, 0, 0, 0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
      {"ordinary", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6}},
  };
  Bytes data(5 * 16 + 7);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes expected = opensslCtr(keyBytes(), c.iv, data);
    ASSERT_EQ(expected.size(), data.size()) << "openssl enc failed";
    for (CtrEngine engine : kEngines) {
      SCOPED_TRACE(engineName(engine));
      auto stream = NewCTRWithIV(keyBytes(), c.iv, engine);
      ASSERT_TRUE(stream);
      Bytes mine = data;
      stream->XORKeyStream(mine.data(), mine.size());
      EXPECT_EQ(mine, expected);
    }
  }
}

Bytes fromHex(std::string_view text) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// A published vector, independent of the library under test: NIST SP 800-38A, F.5.5
// (CTR-AES256.Encrypt), four blocks from the initial counter f0f1...feff.
TEST(CtrTest, MatchesThePublishedAes256CtrVector) {
  const Bytes key = fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const Bytes counter = fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
  const Bytes plain = fromHex(
      "6bc1bee22e409f96e93d7e117393172a"
      "ae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52ef"
      "f69f2445df4f9b17ad2b417be66c3710");
  const Bytes cipher = fromHex(
      "601ec313775789a5b7a7f504bbf3d228"
      "f443e3ca4d62b59aca84e990cacaf5c5"
      "2b0930daa23de94ce87017ba2d84988d"
      "dfc9c58db67aada613c2dd08457941a6");
  for (CtrEngine engine : kEngines) {
    SCOPED_TRACE(engineName(engine));
    auto stream = NewCTRWithIV(key, counter, engine);
    ASSERT_TRUE(stream) << stream.error().message();
    Bytes data = plain;
    stream->XORKeyStream(data.data(), data.size());
    EXPECT_EQ(hex(data), hex(cipher));
  }
}

// The vector engine against OpenSSL over long streams cut at random points, out of place and in
// place, from counters whose low word wraps inside a vector batch, at a batch's edge or never.
TEST(CtrTest, VectorEngineMatchesOpenSslAcrossChunksAndCounterCarries) {
  if (!vector::available()) GTEST_SKIP() << "this CPU has no vector AES; both engines are OpenSSL";
  const Bytes nearCarry = {1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF9};
  const Bytes atBatchEdge = {1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0};
  const Bytes ordinary = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0, 0, 0, 0, 0, 0, 0x12, 0x34};
  std::mt19937 random(15);
  Bytes key(32);
  for (auto& b : key) b = static_cast<std::uint8_t>(random());
  Bytes data(70000);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  for (const Bytes& iv : {nearCarry, atBatchEdge, ordinary, Bytes(16, 0xFF)}) {
    SCOPED_TRACE(hex(iv));
    auto reference = NewCTRWithIV(key, iv, CtrEngine::OpenSsl);
    auto vectorOut = NewCTRWithIV(key, iv, CtrEngine::Fastest);
    auto vectorIn = NewCTRWithIV(key, iv, CtrEngine::Fastest);
    ASSERT_TRUE(reference && vectorOut && vectorIn);
    Bytes expected = data;
    reference->XORKeyStream(expected.data(), expected.size());
    Bytes outOfPlace(data.size()), inPlace = data;
    for (std::size_t at = 0; at < data.size();) {
      // Mostly short pieces that start and end inside blocks, now and then a long one.
      std::size_t step = random() % 8 == 0 ? random() % 9000 : random() % 40;
      step = std::min(step, data.size() - at);
      vectorOut->XORKeyStream(data.data() + at, outOfPlace.data() + at, step);
      vectorIn->XORKeyStream(inPlace.data() + at, step);
      at += step;
    }
    EXPECT_EQ(outOfPlace, expected);
    EXPECT_EQ(inPlace, expected);
  }
}

TEST(CtrTest, ChunkingDoesNotChangeTheStream) {
  Bytes iv(16, 0xFF);
  Bytes data(1000, 0x5A);
  auto whole = NewCTRWithIV(keyBytes(), iv);
  auto pieces = NewCTRWithIV(keyBytes(), iv);
  ASSERT_TRUE(whole && pieces);
  Bytes a = data;
  whole->XORKeyStream(a.data(), a.size());
  Bytes b = data;
  std::size_t at = 0;
  for (std::size_t step : {1u, 15u, 16u, 17u, 300u, 651u}) {
    pieces->XORKeyStream(b.data() + at, step);
    at += step;
  }
  ASSERT_EQ(at, data.size());
  EXPECT_EQ(a, b);
}

TEST(CtrTest, BadIvAndKeyLengths) {
  auto shortIv = NewCTRWithIV(keyBytes(), Bytes(15));
  ASSERT_FALSE(shortIv);
  EXPECT_EQ(shortIv.error().message(), "iv must be 16 bytes, got 15");
  auto badKey = NewCTRWithIV(Bytes(31), Bytes(16));
  ASSERT_FALSE(badKey);
  EXPECT_EQ(badKey.error().message(), "crypto/aes: invalid key size 31");
}

TEST(CtrTest, ReplyIvFlipsTheTopBitOfByteZeroOnly) {
  std::array<std::uint8_t, 16> nonce{};
  for (std::size_t i = 0; i < nonce.size(); ++i) nonce[i] = static_cast<std::uint8_t>(i);
  nonce[0] = 0x80;
  IV iv = ReplyIV(nonce);
  EXPECT_EQ(iv[0], 0x00);
  EXPECT_TRUE(std::equal(iv.begin() + 1, iv.end(), nonce.begin() + 1));
  nonce[0] = 0x00;
  EXPECT_EQ(ReplyIV(nonce)[0], 0x80);
}

Bytes hexFile(const std::string& name) {
  // Appended in place: GCC 12 at -O1 misreports the temporary of `string + literal + name` as an
  // out-of-bounds copy for some source-folder lengths, which -Werror makes fatal.
  std::string path = TIVOLAN_SOURCE_DIR;
  path += "/tests/fixtures/keys/";
  path += name;
  std::ifstream f(path);
  std::string text;
  f >> text;
  return fromHex(text);
}

TEST(Ed25519Test, TestKeyPairSignsAndVerifiesOnlyTheSameBytes) {
  const Bytes seed = hexFile("dns-plane-TEST-ONLY.seed.hex");
  const Bytes pub = hexFile("dns-plane-TEST-ONLY.pub.hex");
  ASSERT_EQ(seed.size(), 32u);
  ASSERT_EQ(pub.size(), 32u);
  const Bytes message = {'q', 'u', 'e', 'r', 'y', 0, 'a', 'n', 's'};
  auto sig = Ed25519Sign(seed, message);
  ASSERT_TRUE(sig);
  EXPECT_TRUE(Ed25519Verify(pub, message, *sig));

  Bytes changedMessage = message;
  changedMessage.back() ^= 1;
  EXPECT_FALSE(Ed25519Verify(pub, changedMessage, *sig));
  Bytes changedSig = *sig;
  changedSig[10] ^= 0x40;
  EXPECT_FALSE(Ed25519Verify(pub, message, changedSig));
  auto other = Ed25519Sign(Bytes(32, 8), message);
  ASSERT_TRUE(other);
  EXPECT_FALSE(Ed25519Verify(pub, message, *other)) << "signed by another key";
  EXPECT_FALSE(Ed25519Verify(Bytes(31), message, *sig)) << "wrong key size";
  EXPECT_FALSE(Ed25519Verify(pub, message, Bytes(63))) << "wrong signature size";
}

}  // namespace
}  // namespace vesk::crypto
