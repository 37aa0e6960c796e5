// Storage for many links in one allocation, reserved by a network that knows how many it is
// about to make (the network reader). Internal to the library.
#ifndef QUILLMARK_NEURALNET_LINK_BLOCK_H_
#define QUILLMARK_NEURALNET_LINK_BLOCK_H_

#include <cstddef>

namespace vadov {
namespace detail {

// A block hands out room for plain Links in order; every link, in a block or not, carries in
// front of it where it came from, so that delete returns it there. The block frees its storage
// once its owner has dropped it and its last link is gone, so a link may outlive the network
// that placed it. Not thread-safe: the links of one block are made and deleted by the thread
// that uses their network.
class LinkBlock {
 public:
  // Room for `capacity` links; throws std::bad_alloc when the storage cannot be had.
  static LinkBlock* create(std::size_t capacity);
  // The owner lets go; frees the block at once when none of its links is alive. Null does
  // nothing.
  static void drop(LinkBlock* block) noexcept;

  // Room for an object of `size` bytes: in `block` while it has room and the object is a plain
  // Link, else on the heap (which may throw std::bad_alloc). `block` may be null.
  static void* allocate(std::size_t size, LinkBlock* block);
  // Returns the room of an object from allocate to where it came from. Null does nothing.
  static void deallocate(void* object) noexcept;

  LinkBlock(const LinkBlock&) = delete;
  LinkBlock& operator=(const LinkBlock&) = delete;

 private:
  explicit LinkBlock(std::size_t capacity) : capacity_(capacity) {}
  ~LinkBlock();
  void release() noexcept;

  unsigned char* storage_ = nullptr;
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::size_t live_ = 0;
  bool dropped_ = false;
};

}  // namespace detail
}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_LINK_BLOCK_H_
