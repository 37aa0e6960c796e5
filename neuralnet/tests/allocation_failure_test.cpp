// Running out of memory at any allocation while a network is built, connected or read
// leaks nothing. This binary replaces the global operator new to fail on demand and to
// count live allocations, so it holds no other tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "neuralnet/vadov.h"
#include "tests/support/temp_folder.h"

namespace {

long liveAllocations = 0;
long allocationsLeft = -1;  // -1: never fail
bool failed = false;

void* allocate(std::size_t size) {
  if (allocationsLeft == 0) {
    allocationsLeft = -1;
    failed = true;
    throw std::bad_alloc();
  }
  if (allocationsLeft > 0) --allocationsLeft;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  ++liveAllocations;
  return p;
}

void release(void* p) {
  if (p == nullptr) return;
  --liveAllocations;
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void operator delete(void* p) noexcept {
  release(p);
}
void operator delete[](void* p) noexcept {
  release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  release(p);
}

namespace {

// Runs `work` once with every allocation allowed, then once for each allocation it makes
// with that allocation failing: each failing run must throw std::bad_alloc (or the
// library's exception), and leave as many allocations live as before it.
void expectNoLeakAtAnyFailure(const std::function<void()>& work) {
  work();  // first-use allocations of the standard library happen here
  for (long n = 0;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    const long before = liveAllocations;
    failed = false;
    allocationsLeft = n;
    try {
      work();
    } catch (const std::bad_alloc&) {
    } catch (const vadov::Exception&) {
    }
    allocationsLeft = -1;
    const long after = liveAllocations;
    ASSERT_EQ(after, before);
    if (!failed) break;  // every allocation of the work has failed once
  }
}

TEST(AllocationFailureTest, BuildingAndConnectingLayersLeaksNothing) {
  expectNoLeakAtAnyFailure([] {
    vadov::MultiLayerNetwork net(3);
    net.addLayer(4);
    net.addLayer(2);
    net.connectLayer(0);
    net.connectLayer(1);
    net.connect(0, 0, 0, 0.5);  // replaces a link
  });
  expectNoLeakAtAnyFailure([] { vadov::TwoLayerNetwork net(2, 3, 2); });
}

TEST(AllocationFailureTest, ReadingANetworkFileLeaksNothing) {
  quillmark::testing_support::TempFolder folder;
  const std::string path = folder.file("small.net");
  {
    vadov::TwoLayerNetwork net(2, 2, 1);
    net.connectLayer(0);
    net.connectLayer(1);
    net.save(path.c_str());
  }
  expectNoLeakAtAnyFailure([&] { vadov::TwoLayerNetwork net(path.c_str()); });
  // Links of the file's block replaced, removed and joined by links of their own.
  expectNoLeakAtAnyFailure([&] {
    vadov::TwoLayerNetwork net(path.c_str());
    net.connect(0, 1, 0, 0.25);
    net.getLayer(2)->getNeuron(0)->disconnect(net.getLayer(1)->getNeuron(0));
    net.connect(1, 0, 0, -0.5);
  });
}

}  // namespace
