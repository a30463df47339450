// Piecewise decoding of one pack entry: stored bytes -> decryption -> keystream
// -> Zstandard -> CRC-32, each stage fed as the one before it yields.
#include "pack/entry_stream.h"

#include <algorithm>
#include <new>

#include "pack/crc32.h"
#include "pack/pack_crypto.h"
#include "pack/secure_buffer.h"
#include "platform/system_error.h"

namespace orvex::pack {
namespace {

// 1 MiB: few reads per entry, small beside any entry worth streaming.
constexpr std::size_t kChunkSize = 1 << 20;

// A Zstandard block yields at most 128 KiB and takes at least 4 bytes (an RLE
// block), so no frame expands more than 32768-fold. A declared content size
// beyond that is refused before anything is decoded.
constexpr std::uint64_t kMaxExpansion = 32768;

// The longest frame header: its recorded content size is checked once this
// many bytes (or the whole frame, if shorter) have been decrypted.
constexpr std::size_t kFrameHeaderMax = 18;

}  // namespace

// Pulls one pack entry through decryption, unmasking, decompression and checksum, reading at most
// 1 MiB at a time. Start prepares the stages; each Next first uses the bytes at hand and calls
// ReadLayer only when they yield nothing more. Bytes waiting to be decoded or delivered sit in
// layer_, with layerOffset_ marking how many are used, and compressed entries decode from there
// into out_. Pieces go out before the final checks, so the content is known to be intact only once
// Next returns true with an empty piece. The first failure sticks until Close or another Start.
void EntryProtection::Wipe() noexcept {
  crypto::SecureZero(key.data(), key.size());
  crypto::SecureZero(iv.data(), iv.size());
  crypto::SecureZero(packNonce.data(), packNonce.size());
}

EntryStream::EntryStream() = default;

EntryStream::~EntryStream() { Close(); }

// Returns every field to its initial value, so Start can reuse the stream. A borrowed file is only
// forgotten, while the stream's own is closed. Pieces handed out earlier point into the buffers
// wiped here and become invalid.
void EntryStream::Close() noexcept {
  ownFile_.Close();
  file_ = nullptr;
  cipher_.reset();
  protection_.Wipe();
  WipeBytes(chunk_);
  WipeBytes(layer_);
  WipeBytes(out_);
  entry_ = PackEntry {};
  sizeHint_ = storedRead_ = unmasked_ = delivered_ = 0;
  crc_ = 0;
  layerOffset_ = 0;
  layerEnded_ = headerChecked_ = draining_ = finished_ = false;
  failure_ = Failure::kNone;
  systemError_ = 0;
  undecodable_.clear();
}

// Keeps the first cause, wipes the pending plaintext and returns false, so that callers can return
// its result directly.
bool EntryStream::Fail(Failure failure) noexcept {
  if (failure_ == Failure::kNone) failure_ = failure;
  WipeBytes(layer_);
  WipeBytes(out_);
  return false;
}

bool EntryStream::Start(const PackEntry& entry, EntryProtection& protection, platform::InputFile* file,
                        const std::u16string& packPath) {
  Close();
  entry_ = entry;
  protection_.cipher = protection.cipher;
  protection_.key = protection.key;
  protection_.iv = protection.iv;
  protection_.keystream = protection.keystream;
  protection_.packNonce = protection.packNonce;
  // The keys now live only in this stream's copy; the caller must fill its protection again before
  // another Start.
  protection.Wipe();
  file_ = file;
  // Without a borrowed file the stream opens the pack itself and owns that handle until Close.
  if (file_ == nullptr) {
    if (!ownFile_.Open(packPath)) {
      systemError_ = platform::LastSystemError();
      return Fail(Failure::kRead);
    }
    file_ = &ownFile_;
  }
  std::uint64_t fileSize = 0;
  if (!file_->GetSize(fileSize)) {
    systemError_ = platform::LastSystemError();
    return Fail(Failure::kRead);
  }
  // Bounds come from the index, which the pack's checks cover, but never
  // from trust: an entry outside the file or the format is damaged.
  if (entry.storedSize > kMaxStoredSize || entry.dataOffset > fileSize ||
      entry.storedSize > fileSize - entry.dataOffset) {
    // The offset is tested first so that the subtraction cannot wrap, and no sum is formed that
    // could overflow. In a 1000-byte file, an entry of 200 bytes at offset 900 is refused because
    // only 100 remain.
    return Fail(Failure::kDamaged);
  }
  // Dividing avoids the overflow that multiplying the stored size could cause. With 10 stored
  // bytes, a content size of 360448 gives 11 and is refused, while 360447 gives 10 and passes.
  if (entry.compression != 0 &&
      (entry.contentSize > kMaxContentSize || entry.contentSize / kMaxExpansion > entry.storedSize)) {
    return Fail(Failure::kDamaged);
  }
  switch (protection_.cipher) {
    case EntryProtection::Cipher::kNone: break;
    case EntryProtection::Cipher::kCbc: cipher_ = crypto::AesDecryptStream::Cbc(protection_.key, protection_.iv); break;
    case EntryProtection::Cipher::kGcm:
      cipher_ = crypto::AesDecryptStream::Gcm(protection_.key, entry.nonce, NameBytes(entry.name), entry.tag);
      break;
  }
  // ReadLayer takes a null cipher_ to mean an unencrypted entry, so going on here would pass
  // ciphertext along as content.
  if (protection_.cipher != EntryProtection::Cipher::kNone && cipher_ == nullptr) return Fail(Failure::kDamaged);
  if (entry.compression != 0 && !decoder_.Reset()) {
    undecodable_ = "the decoder could not be made";
    return Fail(Failure::kUndecodable);
  }
  sizeHint_ = entry.compression != 0 ? entry.contentSize : entry.storedSize;
  return true;
}

// True with a non-empty piece means more content, true with an empty one means the end with all
// checks passed, and false means failure or no started entry. A piece is valid only until the next
// call, which may overwrite or wipe its buffer.
bool EntryStream::Next(std::span<const std::uint8_t>& piece) {
  piece = {};
  if (failure_ != Failure::kNone || file_ == nullptr) return false;
  if (finished_) return true;
  try {
    for (;;) {
      if (entry_.compression != 0) {
        bool produced = false;
        if (!DecodeSome(piece, produced)) return false;
        if (produced) return true;
      } else if (layerOffset_ < layer_.size()) {
        const std::span<const std::uint8_t> rest(layer_.data() + layerOffset_, layer_.size() - layerOffset_);
        // Stored entries hand out the whole layer at once; the bytes stay in place until the next
        // ReadLayer replaces them.
        layerOffset_ = layer_.size();
        return Deliver(rest, piece);
      }
      // Reached only when the last bytes have yielded all they can, so the totals are complete.
      if (layerEnded_) return FinishChecks();
      if (!ReadLayer()) return false;
    }
  } catch (const std::bad_alloc&) {
    undecodable_ = "not enough memory";
    return Fail(Failure::kUndecodable);
  }
}

bool EntryStream::ReadLayer() {
  if (storedRead_ == entry_.storedSize) {
    // Set before the cipher is finished, because Finish may still release bytes: Next delivers or
    // decodes those first and then runs the final checks. An entry of stored size 0 comes here on
    // its first read.
    layerEnded_ = true;
    if (cipher_ == nullptr) return true;
    if (!cipher_->Finish(chunk_)) return Fail(Failure::kDamaged);
    return Unmask(chunk_) && AddToLayer(chunk_);
  }
  if (!ReadStored(chunk_)) return false;
  if (cipher_ != nullptr) {
    std::vector<std::uint8_t> plain;
    if (!cipher_->Update(chunk_, plain)) return Fail(Failure::kDamaged);
    WipeBytes(chunk_);
    // From here chunk_ holds decrypted bytes, and the wiped ciphertext buffer is freed with plain.
    chunk_.swap(plain);
    if (!Unmask(chunk_)) return false;
  }
  return AddToLayer(chunk_);
}

bool EntryStream::ReadStored(std::vector<std::uint8_t>& into) {
  // The last read is shorter: 2500000 stored bytes are read as 1048576, 1048576 and 402848.
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(entry_.storedSize - storedRead_, kChunkSize));
  into.resize(want);
  std::size_t filled = 0;
  // Seeking every time keeps a borrowed handle's position ours for the read.
  if (!file_->Seek(entry_.dataOffset + storedRead_)) {
    systemError_ = platform::LastSystemError();
    return Fail(Failure::kRead);
  }
  // A read may return fewer bytes than asked for, so it repeats until the chunk is full.
  while (filled < want) {
    std::size_t got = 0;
    if (!file_->Read(into.data() + filled, want - filled, got)) {
      systemError_ = platform::LastSystemError();
      return Fail(Failure::kRead);
    }
    if (got == 0) return Fail(Failure::kDamaged);  // the pack ends inside the entry
    filled += got;
  }
  storedRead_ += want;
  return true;
}

bool EntryStream::Unmask(std::vector<std::uint8_t>& plain) {
  if (!protection_.keystream || plain.empty()) return true;
  // unmasked_ is the keystream position of the first byte in plain. It counts decrypted bytes, not
  // stored ones, and must advance by exactly what was processed or all later chunks would be
  // unmasked wrongly.
  if (!KeystreamXor(protection_.key, protection_.packNonce, plain, unmasked_)) return Fail(Failure::kDamaged);
  unmasked_ += plain.size();
  return true;
}

bool EntryStream::AddToLayer(std::vector<std::uint8_t>& plain) {
  // A used-up layer is replaced by a swap, without copying. Otherwise the unread tail stays and
  // the new bytes are appended, so the decoder sees them as one contiguous run.
  if (layerOffset_ == layer_.size()) {
    WipeBytes(layer_);
    layer_.swap(plain);
    layerOffset_ = 0;
    return true;
  }
  layer_.insert(layer_.end(), plain.begin(), plain.end());
  WipeBytes(plain);
  return true;
}

// The frame must record its content size, and it must equal the index's; a frame of unknown size
// is refused as damaged.
bool EntryStream::CheckFrameHeader() {
  const std::span<const std::uint8_t> head(layer_.data() + layerOffset_, layer_.size() - layerOffset_);
  std::uint64_t recorded = 0;
  if (compress::GetFrameContentSize(head, recorded) != compress::FrameSize::kKnown ||
      recorded != entry_.contentSize) {
    return Fail(Failure::kDamaged);
  }
  headerChecked_ = true;
  return true;
}

bool EntryStream::DecodeSome(std::span<const std::uint8_t>& piece, bool& produced) {
  produced = false;
  if (!headerChecked_) {
    // Returning true with nothing produced makes Next read another chunk. Once the layer has
    // ended, a shorter frame is checked with what there is.
    if (layer_.size() - layerOffset_ < kFrameHeaderMax && !layerEnded_) return true;  // read more first
    if (!CheckFrameHeader()) return false;
  }
  if (out_.empty()) out_.resize(kChunkSize);
  // While draining_ is set the decoder is called even without input, to fetch output it still
  // holds.
  while (layerOffset_ < layer_.size() || draining_) {
    std::span<const std::uint8_t> input(layer_.data() + layerOffset_, layer_.size() - layerOffset_);
    std::size_t written = 0;
    const compress::FrameDecoder::Status status = decoder_.Decode(input, out_, written);
    // Decode shrinks input to what it left unread: if 100 bytes were offered and 40 remain, 60
    // were taken.
    const std::size_t taken = layer_.size() - layerOffset_ - input.size();
    layerOffset_ += taken;
    if (status == compress::FrameDecoder::Status::kUndecodable) {
      undecodable_ = decoder_.Reason();
      return Fail(Failure::kUndecodable);
    }
    if (status != compress::FrameDecoder::Status::kOk) return Fail(Failure::kDamaged);
    // A full output may leave decoded bytes inside the decoder, unless the
    // frame has just ended with everything flushed.
    draining_ = written == out_.size() && !decoder_.AtFrameEnd();
    if (written != 0) {
      produced = true;
      return Deliver(std::span<const std::uint8_t>(out_.data(), written), piece);
    }
    if (taken == 0) break;  // nothing moved: the decoder needs more input
  }
  return true;
}

bool EntryStream::Deliver(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t>& piece) {
  // Since delivered_ never passes the content size here, the subtraction cannot wrap. With 90 of
  // 100 bytes delivered, a piece of 11 is refused before the caller sees it.
  if (entry_.compression != 0 && bytes.size() > entry_.contentSize - delivered_) return Fail(Failure::kDamaged);
  delivered_ += bytes.size();
  crc_ = Crc32Update(crc_, bytes);
  piece = bytes;
  return true;
}

bool EntryStream::FinishChecks() {
  if (entry_.compression != 0) {
    if (!headerChecked_ && !CheckFrameHeader()) return false;
    // Catches a frame cut short as well as one that ended with too little content.
    if (!decoder_.AtFrameEnd() || delivered_ != entry_.contentSize) return Fail(Failure::kDamaged);
  }
  // The checksum covers the bytes as delivered, after decompression. An empty entry must record 0,
  // the value crc_ starts with.
  if (crc_ != entry_.crc32) return Fail(Failure::kDamaged);
  finished_ = true;
  WipeBytes(layer_);
  WipeBytes(out_);
  return true;
}

std::string EntryStream::Reason() const {
  switch (failure_) {
    case Failure::kNone: return {};
    case Failure::kDamaged: return "the pack entry is damaged";
    case Failure::kUndecodable: return "compressed entries cannot be decoded: " + undecodable_;
    case Failure::kRead:
      return systemError_ == 0 ? std::string("the system gave no reason") : platform::SystemErrorText(systemError_);
  }
  return {};
}

}  // namespace orvex::pack
