/*
 * Gives OCI a long value chunk by chunk. start() goes back to offset 0 of a file, and each
 * callback reads from the running offset, moves it on and labels the chunk as first, next, last or
 * only. A failed read answers OCI_ERROR and leaves its reason in failure_.
 */
#include "ORA/ora_piece_feed.h"

#include <algorithm>
#include <exception>

#include "port/sys/spill_file.h"

void ora_piece_feed::start(const port::spill_file& file) {
  file_ = &file;
  at_ = 0;
  failure_.clear();
}

sb4 ora_piece_feed::next_piece(void* context, OCIBind*, ub4, ub4, void** buffer, ub4* length, ub1* piece,
                               void** indicator) {
  auto* self = static_cast<ora_piece_feed*>(context);
  self->indicator_ = 0;
  *indicator = &self->indicator_;
  const std::uint64_t total = self->file_ ? self->file_->size() : 0;
  const bool first = self->at_ == 0;
  // No exception may cross OCI's C frames: a failure is kept for the
  // caller and the statement fails with the callback.
  try {
    if (self->piece_.empty()) self->piece_.resize(piece_bytes);
    // A file of 150000 bytes goes out as 65536, 65536 and 18928 bytes, labelled first, next and
    // last. An empty file gives one piece of length 0.
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(total - self->at_, piece_bytes));
    const std::size_t n = wanted ? self->file_->read_at(self->at_, self->piece_.data(), wanted) : 0;
    if (n != wanted) {
      self->failure_ =
          "its temporary file ended at byte " + std::to_string(self->at_ + n) + " of " + std::to_string(total);
      return OCI_ERROR;
    }
    self->at_ += n;
    const bool last = self->at_ >= total;
    *buffer = self->piece_.data();
    *length = static_cast<ub4>(n);
    *piece = first && last ? OCI_ONE_PIECE : first ? OCI_FIRST_PIECE : last ? OCI_LAST_PIECE : OCI_NEXT_PIECE;
    return OCI_CONTINUE;
  } catch (const std::exception& e) {
    self->failure_ = e.what();
    return OCI_ERROR;
  }
}
