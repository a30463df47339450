// One pack entry decoded piece by piece, with the same memory whatever its
// size: its stored bytes are read in chunks, decrypted, unmasked and
// decompressed as they come, and the CRC-32 is folded in as they go.
//
// Pieces of an encrypted or compressed entry are not proven intact until the
// end: a caller keeps them where nothing trusts them yet (a temporary file, a
// running hash) and uses them only once Next has reported the end, which it
// does only after the tag or padding, the frame's end, the content size and
// the CRC-32 all passed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "compress/zstd_codec.h"
#include "crypto/cipher_stream.h"
#include "pack/pack_format.h"
#include "platform/file.h"

namespace orvex::pack {

// How an entry's stored bytes were protected, as the archive that opens the
// stream knows it. Key material is wiped when the stream is done with it.
struct EntryProtection {
  enum class Cipher { kNone, kCbc, kGcm };
  Cipher cipher = Cipher::kNone;
  crypto::AesKey key {};
  crypto::CbcIv iv {};          // CBC: the IV of the entry (v2) or of the pack (v1)
  bool keystream = false;       // GCM: DataKeystream under packNonce
  crypto::GcmNonce packNonce {};

  EntryProtection() = default;
  ~EntryProtection() { Wipe(); }
  EntryProtection(const EntryProtection&) = delete;
  EntryProtection& operator=(const EntryProtection&) = delete;
  void Wipe() noexcept;
};

class EntryStream {
 public:
  enum class Failure {
    kNone,
    kRead,         // the pack's file could not be read (SystemError tells why)
    kDamaged,      // the stored bytes do not decode to the recorded content
    kUndecodable,  // a compressed entry this build cannot decode (Reason tells why)
  };

  EntryStream();
  ~EntryStream();
  EntryStream(const EntryStream&) = delete;
  EntryStream& operator=(const EntryStream&) = delete;

  // Starts on `entry`, reading through `file` (borrowed: it must outlive the
  // stream's use, and nobody else may move its position meanwhile) or, when
  // `file` is null, through a handle of the stream's own opened on `packPath`.
  // `protection` is taken over (and the caller's copy wiped). False with
  // GetFailure() set when the entry cannot even be started.
  [[nodiscard]] bool Start(const PackEntry& entry, EntryProtection& protection, platform::InputFile* file,
                           const std::u16string& packPath);

  // The decoded size when it is known in advance (compressed entries), else
  // the stored size, which a decrypted entry never exceeds.
  [[nodiscard]] std::uint64_t SizeHint() const noexcept { return sizeHint_; }

  // The next decoded piece in `piece` (valid until the next call); empty once
  // the entry has ended and passed every check. False on any failure.
  [[nodiscard]] bool Next(std::span<const std::uint8_t>& piece);

  [[nodiscard]] Failure GetFailure() const noexcept { return failure_; }
  [[nodiscard]] std::uint32_t SystemError() const noexcept { return systemError_; }
  // "the pack entry is damaged", "compressed entries cannot be decoded: ...",
  // or the system's reason for a failed read.
  [[nodiscard]] std::string Reason() const;

  // Closes its own handle and wipes every buffer and key.
  void Close() noexcept;

 private:
  [[nodiscard]] bool Fail(Failure failure) noexcept;
  [[nodiscard]] bool ReadLayer();
  [[nodiscard]] bool ReadStored(std::vector<std::uint8_t>& into);
  [[nodiscard]] bool Unmask(std::vector<std::uint8_t>& plain);
  [[nodiscard]] bool AddToLayer(std::vector<std::uint8_t>& plain);
  [[nodiscard]] bool DecodeSome(std::span<const std::uint8_t>& piece, bool& produced);
  [[nodiscard]] bool CheckFrameHeader();
  [[nodiscard]] bool Deliver(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t>& piece);
  [[nodiscard]] bool FinishChecks();

  PackEntry entry_;
  EntryProtection protection_;
  platform::InputFile ownFile_;
  platform::InputFile* file_ = nullptr;
  std::unique_ptr<crypto::AesDecryptStream> cipher_;
  compress::FrameDecoder decoder_;
  std::uint64_t sizeHint_ = 0;
  std::uint64_t storedRead_ = 0;     // stored bytes read so far
  std::uint64_t unmasked_ = 0;       // plaintext bytes through the keystream so far
  std::uint64_t delivered_ = 0;      // decoded bytes handed out so far
  std::uint32_t crc_ = 0;
  std::vector<std::uint8_t> chunk_;  // stored bytes, then their plaintext
  std::vector<std::uint8_t> layer_;  // plaintext not yet decompressed or handed out
  std::size_t layerOffset_ = 0;
  std::vector<std::uint8_t> out_;    // decompressed bytes
  bool layerEnded_ = false;          // every stored byte read and the cipher finished
  bool headerChecked_ = false;
  bool draining_ = false;            // the decoder filled its output and may hold more
  bool finished_ = false;
  Failure failure_ = Failure::kNone;
  std::uint32_t systemError_ = 0;
  std::string undecodable_;
};

}  // namespace orvex::pack
