#include "neuralnet/link_block.h"

#include <cstddef>
#include <new>

#include "neuralnet/link.h"

namespace vadov {
namespace detail {
namespace {

// Just in front of every object: the block it lives in, or null for the heap. An object on the
// heap starts a whole alignment unit in, so that it keeps the alignment operator new gives; in
// a block, where only Links live, enough for the pointer and the Link's own alignment.
constexpr std::size_t kHeapHeader = alignof(std::max_align_t);
constexpr std::size_t kSlotHeader = sizeof(LinkBlock*) > alignof(Link) ? sizeof(LinkBlock*)
                                                                       : alignof(Link);
constexpr std::size_t kSlot = kSlotHeader + sizeof(Link);
static_assert(kSlotHeader % alignof(Link) == 0 && sizeof(Link) % alignof(Link) == 0 &&
                  kSlotHeader >= sizeof(LinkBlock*),
              "every slot's Link aligned, the pointer before it");

LinkBlock*& ownerOf(void* object) {
  return *(static_cast<LinkBlock**>(object) - 1);
}

}  // namespace

LinkBlock* LinkBlock::create(std::size_t capacity) {
  if (capacity > static_cast<std::size_t>(-1) / kSlot) throw std::bad_alloc();
  // Not zeroed: the slots are written as they are taken.
  const std::size_t bytes = capacity * kSlot;
  void* storage = ::operator new(bytes);
  try {
    auto* block = new LinkBlock(capacity);
    block->storage_ = static_cast<unsigned char*>(storage);
    return block;
  } catch (...) {
    ::operator delete(storage);
    throw;
  }
}

LinkBlock::~LinkBlock() {
  ::operator delete(storage_);
}

void LinkBlock::drop(LinkBlock* block) noexcept {
  if (block == nullptr) return;
  block->dropped_ = true;
  if (block->live_ == 0) delete block;
}

void LinkBlock::release() noexcept {
  --live_;
  if (live_ == 0 && dropped_) delete this;
}

void* LinkBlock::allocate(std::size_t size, LinkBlock* block) {
  unsigned char* object = nullptr;
  if (block != nullptr && size == sizeof(Link) && block->used_ < block->capacity_) {
    object = block->storage_ + block->used_++ * kSlot + kSlotHeader;
    ++block->live_;
  } else {
    block = nullptr;
    object = static_cast<unsigned char*>(::operator new(kHeapHeader + size)) + kHeapHeader;
  }
  ownerOf(object) = block;
  return object;
}

void LinkBlock::deallocate(void* object) noexcept {
  if (object == nullptr) return;
  LinkBlock* block = ownerOf(object);
  if (block == nullptr) {
    ::operator delete(static_cast<unsigned char*>(object) - kHeapHeader);
  } else {
    block->release();
  }
}

}  // namespace detail
}  // namespace vadov
