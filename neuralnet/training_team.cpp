#include "neuralnet/training_team.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

// The mingw win32 thread model has no std::thread: the library stays on one thread there.
#if !defined(_WIN32)
#define QUILLMARK_TRAINING_THREADS 1
#include <climits>
#include <system_error>
#include <thread>
#if defined(__linux__)
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#else
#define QUILLMARK_TRAINING_THREADS 0
#endif

namespace vadov {
namespace detail {
namespace {

// About what one presentation of the links of one thread must cost for the two or three
// synchronisations of a presentation to be worth it.
std::atomic<int> minimumLinksPerThread{8192};
std::atomic<int> trialSteps{200};
std::atomic<double> trialFloor{0.05};
std::atomic<std::vector<double>*> stepLog{nullptr};
std::atomic<int> rebalanceSteps{256};
std::atomic<bool> lateRowMoves{true};
std::atomic<EarlyUpdates> earlyUpdates{EarlyUpdates::kWhileWaiting};
CostHook costHook;
HomeRefusal homeRefusal;
std::atomic<std::vector<std::vector<std::vector<int>>>*> shareLog{nullptr};

// A new share of a layer is taken only when it makes the slowest member this much faster:
// measures vary, and a strip that changes hands costs its new member a cold cache.
constexpr double kWorthMoving = 0.97;
constexpr int kFirstBalance = 32;

int stripsOf(int size) {
  return (size + PackedLayer::kStrip - 1) / PackedLayer::kStrip;
}

int stripsIn(NeuronRange range) {
  return stripsOf(range.end - range.begin);
}

// The processor's time stamp counter where there is one (a few cycles to read): only ever
// compared within one thread.
std::uint64_t ticks() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// The phases of a presentation a member works between meetings: the error sums of each layer
// but the lowest, then the lowest's errors and update together, then the update of each layer
// above.
int phasesOf(int layers) {
  return layers <= 1 ? 1 : 2 * (layers - 1);
}

// The layer whose share decides a member's work in `phase`; the caller's own work between
// presentations (the phase after the last) comes on top of its last phase.
int layerOfPhase(int phase, int layers) {
  const int top = layers - 1;
  if (top == 0) return 0;
  if (phase < top) return top - 1 - phase;
  return std::min(phase - top + 1, top);
}

// Every strip in turn to the member that would then be done first, at cost[m] a strip: the
// share whose slowest member is done soonest.
std::vector<int> quickestShares(int strips, const std::vector<double>& cost) {
  std::vector<int> count(cost.size(), 0);
  for (int s = 0; s < strips; ++s) {
    std::size_t best = 0;
    for (std::size_t m = 1; m < cost.size(); ++m) {
      if (cost[m] * (count[m] + 1) < cost[best] * (count[best] + 1)) best = m;
    }
    ++count[best];
  }
  return count;
}

double slowestOf(const std::vector<int>& count, const std::vector<double>& cost) {
  double slowest = 0.0;
  for (std::size_t m = 0; m < cost.size(); ++m) slowest = std::max(slowest, cost[m] * count[m]);
  return slowest;
}

// Asks for the lines of n values at once, ahead of a sweep that reads them one after the
// other: values other members have just written come from their caches, each a long way off.
void fetchAhead(const double* values, int n) {
  for (int i = 0; i < n; i += 64 / static_cast<int>(sizeof(double))) __builtin_prefetch(values + i);
}

// The middle one of n values (spoiling their order); n > 0.
double middleOf(std::uint32_t* values, int n) {
  std::nth_element(values, values + n / 2, values + n);
  return values[n / 2];
}

#if QUILLMARK_TRAINING_THREADS
void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Members wait here for each other, and no cache line is written by more than one member (a
// shared counter costs a transfer of its line per member, one after the other). A team of up
// to kFlatMembers posts its arrival in a word of its own that all the others watch: one
// transfer between the last arrival and everyone's leaving, where a line takes 150 to 400 ns
// from one processor of this machine to another. A larger team uses a dissemination barrier,
// as watching every member costs each waiter a line per member: in round r member m tells
// member m + 2^r and waits to hear from member m - 2^r, so after log2(members) rounds each has
// heard from all. The phases between two waits last microseconds, so a member spins first; one
// that waits longer (a busy machine) sleeps until the member it waits for arrives.
class Barrier {
 public:
  static constexpr int kMaxMembers = kMaxTeamSize;
  static constexpr int kFlatMembers = 8;
  static_assert(kFlatMembers <= 32, "arrivals seen in one word");

  void wait(int m, const void* ahead = nullptr) {
    wait(m, ahead, [](int) {});
  }

  // From member m's `meanwhile` in wait(): whether every other member has arrived too, as far
  // as m can see now. Always true in a large team, whose members do that work before they
  // arrive.
  bool othersArrived(int m) const {
    if (count_ <= 1 || count_ > kFlatMembers) return true;
    const unsigned target = 2u * members_[m].passed;
    for (int other = 0; other < count_; ++other) {
      if (other == m) continue;
      if (!reached(members_[other].arrived.word.load(std::memory_order_acquire), target)) {
        return false;
      }
    }
    return true;
  }

  // Only while no member waits.
  void reset(int count) {
    count_ = count;
    for (Member& member : members_) {
      member.passed = 0;
      member.arrived.word.store(0, std::memory_order_relaxed);
      for (Flag& flag : member.heard) flag.word.store(0, std::memory_order_relaxed);
    }
  }

  // `ahead`, if any: a line the member reads once it leaves, fetched while it waits (in a
  // small team); `arrived`, if any, is called once for every other member seen to have
  // arrived while this one waits (in a small team), to fetch what that member has written.
  template <typename Arrived>
  void wait(int m, const void* ahead, Arrived&& arrived) {
    wait(m, ahead, arrived, [] {});
  }

  // With work of the member's own that no other member waits for, done once it has arrived
  // (in a small team; before it arrives in a large one).
  template <typename Arrived, typename Meanwhile>
  void wait(int m, const void* ahead, Arrived&& arrived, Meanwhile&& meanwhile) {
    if (count_ <= 1) {
      meanwhile();
      return;
    }
    Member& me = members_[m];
    const unsigned target = 2u * ++me.passed;  // flag words count passes twice; bit 0: asleep
    if (count_ <= kFlatMembers) {
      if (me.arrived.word.exchange(target, std::memory_order_acq_rel) & 1u) wake(me.arrived);
      meanwhile();
      awaitAll(m, target, ahead, arrived);
      return;
    }
    meanwhile();
    for (int round = 0, distance = 1; distance < count_; ++round, distance *= 2) {
      Flag& partner = members_[(m + distance) % count_].heard[round];
      if (partner.word.exchange(target, std::memory_order_acq_rel) & 1u) wake(partner);
      await(me.heard[round], target);
    }
  }

 private:
  static constexpr int kRounds = 6;  // enough for kMaxMembers
  static_assert(kMaxMembers <= 1 << kRounds, "rounds");
  static constexpr int kSpins = 2500;  // some 100 µs here

  struct alignas(64) Flag {
    std::atomic<unsigned> word{0};
  };
  struct Member {
    Flag arrived;         // in a small team: written by this member, read by the others
    Flag heard[kRounds];  // in a large one: written by this round's partner, read by this member
    alignas(64) unsigned passed = 0;
  };

  // Counts wrap; a flag is never more than one pass ahead of its reader or behind it.
  static bool reached(unsigned word, unsigned target) {
    return static_cast<int>((word & ~1u) - target) >= 0;
  }

  // Until every other member's arrival word shows this pass: all words read at once, as each
  // is a transfer from another processor.
  template <typename Arrived>
  void awaitAll(int m, unsigned target, const void* ahead, Arrived& arrived) {
    unsigned seen = 1u << m;
    for (int spins = 0;; ++spins) {
      if (ahead) __builtin_prefetch(ahead);
      int late = -1;
      for (int other = 0; other < count_; ++other) {
        if (seen >> other & 1u) continue;
        if (reached(members_[other].arrived.word.load(std::memory_order_acquire), target)) {
          seen |= 1u << other;
          arrived(other);
        } else {
          late = other;
        }
      }
      if (late < 0) return;
      if (spins < kSpins) {
        cpuRelax();
      } else {
        sleepUntil(members_[late].arrived, target);
      }
    }
  }

  static void await(Flag& flag, unsigned target) {
    for (int spins = 0; spins < kSpins; ++spins) {
      if (reached(flag.word.load(std::memory_order_acquire), target)) return;
      cpuRelax();
    }
    sleepUntil(flag, target);
  }

  static void sleepUntil(Flag& flag, unsigned target) {
    unsigned word = flag.word.load(std::memory_order_acquire);
    while (!reached(word, target)) {
      // Marked asleep, or the partner came first (the exchange fails and shows its pass).
      if ((word & 1u) ||
          flag.word.compare_exchange_weak(word, word | 1u, std::memory_order_acq_rel)) {
        sleep(flag, word | 1u);
        word = flag.word.load(std::memory_order_acquire);
      }
    }
  }

#if defined(__linux__)
  // The kernel compares the word before it sleeps: a wake cannot be missed.
  static void sleep(Flag& flag, unsigned word) {
    syscall(SYS_futex, reinterpret_cast<unsigned*>(&flag.word), FUTEX_WAIT_PRIVATE, word, nullptr,
            nullptr, 0);
  }
  static void wake(Flag& flag) {
    syscall(SYS_futex, reinterpret_cast<unsigned*>(&flag.word), FUTEX_WAKE_PRIVATE, INT_MAX,
            nullptr, nullptr, 0);
  }
#else
  static void sleep(Flag&, unsigned) {
    std::this_thread::yield();
  }
  static void wake(Flag&) {}
#endif

  int count_ = 1;
  Member members_[kMaxMembers];
};
static_assert(sizeof(std::atomic<unsigned>) == sizeof(unsigned), "futex word");

// Each member on a processor of its own for the whole training, so that its share of the
// weights stays in that processor's cache: a member the scheduler moves takes a cold cache
// along, and two on one processor wait for each other at every phase. Each stays on the
// processor the scheduler first gave it (which keeps clear of busy ones and of other teams);
// members that were given the same one move to processors no member has. The caller gets its
// own affinity back at the end. Nothing is pinned where the process may use fewer processors
// than there are members, or where the system refuses.
class Placement {
 public:
  void begin(int members) {
    members_ = 0;
#if defined(__linux__)
    if (pthread_getaffinity_np(pthread_self(), sizeof saved_, &saved_) != 0) return;
    if (CPU_COUNT(&saved_) < members) return;
    members_ = members;
    for (int m = 0; m < members; ++m) where_[m].store(kUnknown, std::memory_order_relaxed);
#else
    (void)members;
#endif
  }

  // From member m's own thread, as it starts.
  void report(int m) {
#if defined(__linux__)
    if (m < members_) where_[m].store(sched_getcpu(), std::memory_order_release);
#else
    (void)m;
#endif
  }

  // From the caller, once `helpers` (members 1 ...) have started; `members` may be fewer than
  // begin() was told if some could not start.
  void settle(std::vector<std::thread>& helpers) {
#if defined(__linux__)
    const int members = static_cast<int>(helpers.size()) + 1;
    if (members_ == 0 || members < 2) return;
    report(0);
    for (int m = 1; m < members; ++m) {
      while (where_[m].load(std::memory_order_acquire) == kUnknown) std::this_thread::yield();
    }
    cpu_set_t taken;
    CPU_ZERO(&taken);
    std::vector<int> cpu(members, -1);
    for (int m = 0; m < members; ++m) {
      const int here = where_[m].load(std::memory_order_relaxed);
      if (here >= 0 && here < CPU_SETSIZE && CPU_ISSET(here, &saved_) && !CPU_ISSET(here, &taken)) {
        cpu[m] = here;
        CPU_SET(here, &taken);
      }
    }
    int next = 0;
    for (int m = 0; m < members; ++m) {
      if (cpu[m] >= 0) continue;
      while (next < CPU_SETSIZE && (!CPU_ISSET(next, &saved_) || CPU_ISSET(next, &taken))) ++next;
      if (next == CPU_SETSIZE) return;  // cannot happen: the mask has a processor per member
      cpu[m] = next;
      CPU_SET(next, &taken);
    }
    for (int m = 0; m < members; ++m) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu[m], &one);
      const pthread_t thread = m == 0 ? pthread_self() : helpers[m - 1].native_handle();
      pthread_setaffinity_np(thread, sizeof one, &one);
    }
    pinned_ = true;
#else
    (void)helpers;
#endif
  }

  // From the caller's thread, once the helpers are gone.
  void end() {
#if defined(__linux__)
    if (pinned_) pthread_setaffinity_np(pthread_self(), sizeof saved_, &saved_);
    pinned_ = false;
    members_ = 0;
#endif
  }

 private:
#if defined(__linux__)
  static constexpr int kUnknown = -2;
  cpu_set_t saved_;
  int members_ = 0;  // members placed; 0: none
  bool pinned_ = false;
  std::atomic<int> where_[kMaxTeamSize];  // [member] the processor it started on
#endif
};
#endif

}  // namespace

int setMinimumLinksPerThread(int links) {
  return minimumLinksPerThread.exchange(links);
}

std::vector<double>* setStepLog(std::vector<double>* log) {
  return stepLog.exchange(log);
}

int setTrialPresentations(int presentations) {
  return trialSteps.exchange(presentations < 0 ? 0 : presentations);
}

double setTrialSeconds(double seconds) {
  return trialFloor.exchange(seconds > 0 ? seconds : 0.0);
}

bool setLateRowMoves(bool late) {
  return lateRowMoves.exchange(late);
}

EarlyUpdates setEarlyUpdates(EarlyUpdates early) {
  return earlyUpdates.exchange(early);
}

int setRebalancePresentations(int presentations) {
  return rebalanceSteps.exchange(presentations < 0 ? 0 : presentations);
}

CostHook setCostHook(CostHook hook) {
  std::swap(hook, costHook);
  return hook;
}

HomeRefusal setHomeRefusal(HomeRefusal refusal) {
  std::swap(refusal, homeRefusal);
  return refusal;
}

std::vector<std::vector<std::vector<int>>>* setShareLog(
    std::vector<std::vector<std::vector<int>>>* log) {
  return shareLog.exchange(log);
}

int teamSize(const PackedNetwork& packed, int requested) {
#if QUILLMARK_TRAINING_THREADS
  long long links = 0;
  int widest = 1;
  for (const PackedLayer& layer : packed.layers) {
    links += static_cast<long long>(layer.sources) * layer.size;
    widest = std::max(widest, stripsOf(layer.size));
  }
  long long size = std::min({requested, widest, kMaxTeamSize});
  const int perThread = minimumLinksPerThread.load();
  if (perThread > 0) size = std::min(size, links / perThread);
  return static_cast<int>(std::max(1LL, size));
#else
  (void)packed;
  (void)requested;
  return 1;
#endif
}

struct TrainingTeam::Shared {
  // kPause: nothing, so that every member is done with the presentations before;
  // kInstall: each member makes its copies of the rows above its new share and of its strips.
  enum class Kind { kForward, kStep, kPause, kInstall, kStop };
  // Each on a line of its own: the caller writes one every presentation, while the members
  // read the other and, all the time, the fields below.
  struct alignas(64) Job {
    Kind kind = Kind::kStop;
    const double* input = nullptr;
    const double* desired = nullptr;
    const double* next = nullptr;
    const double* nextDesired = nullptr;
    int slot = 0;  // kForward: the value set; kStep: packed.current
    double learningRate = 0.0;
    double momentum = 0.0;
  };

  int members = 1;
  int wanted = 1;                                // members asked for
  std::vector<std::vector<NeuronRange>> ranges;  // [member][layer]
  // Each member's own copy of all the output errors, for its hidden error sums: computing
  // them all is cheaper than waiting for the others' share.
  std::vector<LineVector> outputErrors;
  // [member][layer]: the member's copy of the links from its neurons of the layer to the
  // layer above (PackedNetwork::rowsAbove), which its error sums read and it moves itself.
  std::vector<std::vector<PackedLayer>> rows;
  // What each member's work took over the latest presentations, phase by phase, written by
  // that member alone; read while every member waits (a pause).
  struct alignas(64) Timing {
    static constexpr int kSamples = 128;
    // [phase][kSamples], the caller's own work between presentations after the last phase;
    // whole lines.
    std::vector<std::uint32_t, CacheLineAllocator<std::uint32_t>> samples;
    int recorded = 0;  // presentations, of which the latest kSamples are kept
  };
  std::vector<Timing> timing;
  // [member][layer] the memory of its own where a member keeps its strips of the layer
  // (PackedLayer::home), and the copies it makes when its shares change.
  std::vector<std::vector<LineVector>> blocks;
  std::vector<std::vector<LineVector>> fresh;
  std::vector<unsigned char> relocated;  // [member] its share of some layer changed
  std::vector<unsigned char> moved;      // [member] its share of a layer with rows above changed
  // [member] moves its copies of the rows above after its last phase rather than as it sums
  // over them: a member with fewer output strips than another waits for that one at the end
  // of every presentation, and the move fits in the wait.
  std::vector<unsigned char> defers;
  // A deferred member's move of its copy of the output layer's rows, left for the time it
  // waits at the next meeting; written and read by that member alone (a member that starts
  // finds none due: the last one to stop left none).
  struct alignas(64) PendingMove {
    bool due = false;
    double learningRate = 0.0;
    double momentum = 0.0;
  };
  PendingMove pending[kMaxTeamSize];
  // The caller's, on a line of their own (it writes them every presentation).
  struct alignas(64) Pace {
    int sinceBalance = 0;       // presentations since the shares last followed the speeds
    int balances = 0;           // times they did since the members started
    std::uint64_t lastEnd = 0;  // when the caller's last presentation ended; 0: not timed
  } pace;
  // Two jobs in turn: the caller posts the next while slow members may still read the last.
  Job jobs[2];
  unsigned posted = 0;
  // The first failure of any member: claimed, stored, then marked.
  alignas(64) std::atomic<bool> claimed{false};
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
#if QUILLMARK_TRAINING_THREADS
  Barrier barrier;
  std::atomic<bool> go{false};  // the barrier is set for the members that started
  std::vector<std::thread> helpers;
  Placement placement;
#endif

  Job& post(Kind kind) {
    Job& job = jobs[posted++ % 2];
    job = Job();
    job.kind = kind;
    return job;
  }

  // Until every member is done with the phase; with `values` (of `layer`, stride doubles),
  // each member's part of them is fetched as soon as that member is seen to be done.
  // `meanwhile`: work of the member's own done once it has arrived, which gets to know
  // whether the others have arrived too (in a small team; in a large one it is told they have).
  template <typename Meanwhile>
  void waitForPhase(int m, const double* values, int layer, Meanwhile&& meanwhile) {
#if QUILLMARK_TRAINING_THREADS
    barrier.wait(
        m, nullptr,
        [&](int other) {
          if (!values) return;
          const NeuronRange range = ranges[other][layer];
          fetchAhead(values + range.begin, range.end - range.begin);
        },
        [&] { meanwhile(barrier.othersArrived(m)); });
#else
    (void)m;
    (void)values;
    (void)layer;
    meanwhile(true);
#endif
  }

  void waitForPhase(int m, const double* values = nullptr, int layer = 0) {
    waitForPhase(m, values, layer, [](bool) {});
  }

  // One phase of one member. A member that fails goes on meeting the others at every wait,
  // doing no more work.
  template <typename Body>
  void guarded(Body&& body) {
    if (members == 1) return body();  // exceptions travel as on the single-thread path
    if (failed.load(std::memory_order_relaxed)) return;
    try {
      body();
    } catch (...) {
      bool first = false;
      if (claimed.compare_exchange_strong(first, true)) {
        failure = std::current_exception();
        failed.store(true, std::memory_order_release);
      }
    }
  }

  // Member m's part of `job`.
  void run(PackedNetwork& packed, Job& job, int m) {
    settlePending(packed, m);
    const std::vector<NeuronRange>& mine = ranges[m];
    const int top = static_cast<int>(packed.layers.size()) - 1;
    if (job.kind == Kind::kPause) return;
    if (job.kind == Kind::kInstall) {
      if (relocated[m]) buildHome(packed, m);
      if (moved[m]) {
        guarded([&] {
          for (int l = 0; l < top; ++l) rows[m][l] = packed.rowsAbove(l, mine[l]);
        });
      }
      return;
    }
    if (job.kind == Kind::kForward) {
      for (int l = 0; l <= top; ++l) {
        if (l > 0) waitForPhase(m);
        guarded([&] { packed.forwardRange(l, job.input, job.slot, mine[l]); });
      }
      return;
    }
    const int c = job.slot;
    // The member's work between meetings, phase by phase.
    const bool timed = members > 1;
    std::uint32_t* sample = nullptr;
    if (timed) {
      Timing& own = timing[m];
      sample = own.samples.data() + own.recorded % Timing::kSamples;
    }
    std::uint64_t since = timed ? ticks() : 0;
    const auto endPhase = [&] {
      if (!timed) return;
      const std::uint64_t spent = ticks() - since;
      *sample = static_cast<std::uint32_t>(std::min<std::uint64_t>(spent, UINT32_MAX));
      sample += Timing::kSamples;
    };
    // With `values` of `layer`: fetched member by member as each is done.
    const auto meet = [&](const double* values, int layer) {
      endPhase();
      waitForPhase(m, values, layer);
      if (timed) since = ticks();
    };
    // Before layer l's update: a member that is not the last to arrive moves the layer's
    // weights while it waits (they need nothing the meeting brings), and once it leaves only
    // sums the next pair over them; the last one does both in one sweep. Timed with the phase.
    const auto meetBeforeUpdate = [&](const double* values, int l) {
      endPhase();
      bool early = false;
      std::uint64_t earlyTicks = 0;
      waitForPhase(m, values, l - 1, [&](bool othersArrived) {
        const EarlyUpdates when = earlyUpdates.load(std::memory_order_relaxed);
        if (!job.next || when == EarlyUpdates::kNone) return;
        if (othersArrived && when == EarlyUpdates::kWhileWaiting) return;
        const std::uint64_t start = ticks();
        guarded([&] {
          packed.updateRange(c, l, job.input, nullptr, job.learningRate, job.momentum, mine[l]);
        });
        early = true;
        earlyTicks = ticks() - start;
      });
      if (timed) since = ticks() - earlyTicks;
      return early;
    };
    double* errors = outputErrors[m].data();
    const bool deferred = members > 1 && defers[m];
    if (members == 1) {
      packed.computeErrors(job.desired);
    } else {
      if (job.next) fetchAhead(job.next, packed.layers[0].sources);
      fetchAhead(job.desired, packed.layers[top].size);
      fetchAhead(packed.layers[top].output[c].data(), packed.layers[top].size);
      // Every member computes all the output errors for its own sums, and sums over its own
      // copy of the rows above: nothing another member writes is read until the updates.
      guarded([&] {
        packed.outputErrors(c, job.desired, mine[top]);
        packed.outputErrors(c, job.desired, packed.all(top), errors);
      });
      for (int l = top - 1; l >= 0; --l) {
        const double* above = l == top - 1 ? errors : packed.layers[l + 1].error.data();
        guarded([&] {
          if (deferred) {
            packed.hiddenErrorsFromRowsOnly(c, l, mine[l], rows[m][l], above);
          } else {
            packed.hiddenErrorsFromRows(c, l, mine[l], rows[m][l], above, job.learningRate,
                                        job.momentum);
          }
        });
        if (l > 0) {
          meet(packed.layers[l].error.data(), l);  // the next layer down sums over all of these
          fetchAhead(packed.layers[l].error.data(), packed.layers[l].size);
        }
      }
    }
    // A member's first update needs only its own errors; every further layer waits for all
    // the values below it, and for every read of its weights by the error sums.
    for (int l = 0; l <= top; ++l) {
      bool moved = false;
      if (l > 0) {
        const bool evaluates = job.next && members > 1;
        moved =
            meetBeforeUpdate(evaluates ? packed.layers[l - 1].output[1 - c].data() : nullptr, l);
        if (evaluates) {
          fetchAhead(packed.layers[l - 1].output[1 - c].data(), packed.layers[l - 1].size);
          // Fetched now, while the values above are summed, rather than once the next
          // presentation has begun.
          if (l == top && job.nextDesired) fetchAhead(job.nextDesired, packed.layers[top].size);
        }
      }
      guarded([&] {
        if (moved) {
          packed.forwardRange(l, job.input, 1 - c, mine[l]);
        } else {
          packed.updateRange(c, l, job.input, job.next, job.learningRate, job.momentum, mine[l]);
        }
      });
    }
    endPhase();
    // Not timed: the shares follow the work that holds the others up. The rows below the
    // output layer's move once the member has arrived at the next meeting (over its own copy
    // of the output errors); the others' errors, which the rows further down sum, change as
    // soon as the others leave that meeting, so those move now.
    if (deferred) {
      for (int l = top - 2; l >= 0; --l) {
        guarded([&] {
          PackedNetwork::moveRows(rows[m][l], packed.layers[l + 1].error.data(), job.learningRate,
                                  job.momentum);
        });
      }
      pending[m] = {true, job.learningRate, job.momentum};
    }
    if (timed) ++timing[m].recorded;
  }

  // Member m's deferred move, if one is due.
  void settlePending(PackedNetwork& packed, int m) {
    PendingMove& move = pending[m];
    if (!move.due) return;
    move.due = false;
    const int below = static_cast<int>(packed.layers.size()) - 2;
    guarded([&] {
      PackedNetwork::moveRows(rows[m][below], outputErrors[m].data(), move.learningRate,
                              move.momentum);
    });
  }

  // Which members move their rows copies late: those with fewer output strips than the most
  // any member has. Only while no member works.
  void chooseDeferrals(const PackedNetwork& packed) {
    const int top = static_cast<int>(packed.layers.size()) - 1;
    defers.assign(members, 0);
    if (top == 0 || members == 1 || !lateRowMoves.load()) return;
    int most = 0;
    for (int m = 0; m < members; ++m) most = std::max(most, stripsIn(ranges[m][top]));
    for (int m = 0; m < members; ++m) defers[m] = stripsIn(ranges[m][top]) < most;
  }

  // Members m = 0, 1 ... take count[m] strips of layer l in turn.
  void share(const PackedNetwork& packed, int l, const std::vector<int>& count) {
    const PackedLayer& layer = packed.layers[l];
    int first = 0;
    for (int m = 0; m < members; ++m) {
      const int last = first + count[m];
      ranges[m][l] = {std::min(first * PackedLayer::kStrip, layer.size),
                      std::min(last * PackedLayer::kStrip, layer.size)};
      first = last;
    }
  }

  // Even shares of every layer.
  void computeRanges(PackedNetwork& packed) {
    const int layers = static_cast<int>(packed.layers.size());
    ranges.assign(members, std::vector<NeuronRange>(layers));
    for (int l = 0; l < layers; ++l) {
      const int strips = stripsOf(packed.layers[l].size);
      std::vector<int> count(members);
      for (int m = 0; m < members; ++m) {
        count[m] = strips * (m + 1) / members - strips * m / members;
      }
      share(packed, l, count);
    }
    outputErrors.assign(members, LineVector(packed.layers.back().stride));
    rows.assign(members, {});
    timing.assign(members > 1 ? members : 0, Timing());
    for (Timing& own : timing) own.samples.assign((phasesOf(layers) + 1) * Timing::kSamples, 0);
    moved.assign(members, 0);
    blocks.assign(members, {});
    fresh.assign(members, {});
    relocated.assign(members, members > 1 ? 1 : 0);
    pace = Pace();
    chooseDeferrals(packed);
    if (members == 1) return;
    for (int m = 0; m < members; ++m) {
      for (int l = 0; l + 1 < layers; ++l) rows[m].push_back(packed.rowsAbove(l, ranges[m][l]));
    }
  }

  // Member m's strips of every layer copied into memory it allocates itself, from wherever
  // they are now; they move there once every member has its copy (settleHomes). A member
  // that cannot get the memory (or is refused it) makes none.
  void buildHome(const PackedNetwork& packed, int m) {
    const int layers = static_cast<int>(packed.layers.size());
    std::vector<LineVector>& mineFresh = fresh[m];
    mineFresh.clear();
    if (homeRefusal && homeRefusal(m)) return;
    try {
      mineFresh.resize(layers);
      for (int l = 0; l < layers; ++l) {
        const PackedLayer& layer = packed.layers[l];
        const NeuronRange range = ranges[m][l];
        if (range.begin >= range.end) continue;
        const std::size_t perNeuron = 2 * static_cast<std::size_t>(layer.sources);
        const int end = range.end == layer.size ? layer.stride : range.end;
        mineFresh[l].resize(perNeuron * (end - range.begin));
        for (int j0 = range.begin; j0 < range.end; j0 += PackedLayer::kStrip) {
          const double* from = layer.stripStart(j0);
          std::copy(from, from + perNeuron * layer.stripWidth(j0),
                    mineFresh[l].data() + perNeuron * (j0 - range.begin));
        }
      }
    } catch (const std::bad_alloc&) {
      mineFresh.clear();
    }
  }

  // The strips of every relocated member to the copies buildHome made. If one of them has
  // none, every strip goes back to its layer's storage instead and every member tries again
  // at the next change of shares: the strips are then either all in their owners' memory or
  // all in storage, and no member's memory is freed while it holds another's strips. Only
  // while no member works.
  void settleHomes(PackedNetwork& packed) {
    const int layers = static_cast<int>(packed.layers.size());
    bool complete = true;
    for (int m = 0; m < members; ++m) {
      if (relocated[m] && static_cast<int>(fresh[m].size()) != layers) complete = false;
    }
    std::vector<std::vector<double*>> homes(layers);
    if (complete) {
      try {
        for (int l = 0; l < layers; ++l) {
          PackedLayer& layer = packed.layers[l];
          if (!layer.home.empty()) {
            homes[l] = layer.home;
            continue;
          }
          const std::size_t perNeuron = 2 * static_cast<std::size_t>(layer.sources);
          for (int j0 = 0; j0 < layer.size; j0 += PackedLayer::kStrip) {
            homes[l].push_back(layer.links() + perNeuron * j0);
          }
        }
      } catch (const std::bad_alloc&) {
        complete = false;
      }
    }
    if (!complete) {
      unhome(packed);
      for (std::vector<LineVector>& copies : fresh) copies.clear();
      std::fill(relocated.begin(), relocated.end(), 1);
      return;
    }
    for (int l = 0; l < layers; ++l) {
      const std::size_t perNeuron = 2 * static_cast<std::size_t>(packed.layers[l].sources);
      for (int m = 0; m < members; ++m) {
        if (!relocated[m]) continue;
        for (int j0 = ranges[m][l].begin; j0 < ranges[m][l].end; j0 += PackedLayer::kStrip) {
          homes[l][j0 / PackedLayer::kStrip] =
              fresh[m][l].data() + perNeuron * (j0 - ranges[m][l].begin);
        }
      }
      packed.layers[l].home.swap(homes[l]);
    }
    for (int m = 0; m < members; ++m) {
      if (relocated[m]) blocks[m].swap(fresh[m]);
      fresh[m].clear();
      relocated[m] = 0;
    }
  }

  // Every strip back into its layer's storage, where one member trains. Only while no member
  // works.
  void unhome(PackedNetwork& packed) {
    for (PackedLayer& layer : packed.layers) {
      if (layer.home.empty()) continue;
      const std::size_t perNeuron = 2 * static_cast<std::size_t>(layer.sources);
      for (int j0 = 0; j0 < layer.size; j0 += PackedLayer::kStrip) {
        const double* from = layer.home[j0 / PackedLayer::kStrip];
        std::copy(from, from + perNeuron * layer.stripWidth(j0), layer.links() + perNeuron * j0);
      }
      layer.home.clear();
    }
    for (std::vector<LineVector>& own : blocks) own.clear();
  }

  // New shares that follow each member's speed as timed since the last, layer by layer, where
  // that makes the slowest member of the layer's phases done enough sooner. Only while every
  // member waits. Returns whether any share changed (`moved` says whose).
  bool plan(const PackedNetwork& packed) {
    const int layers = static_cast<int>(packed.layers.size());
    const int phases = phasesOf(layers);
    // Time per neuron of each layer, from the middle of each phase's recent times.
    std::vector<std::vector<double>> cost(members, std::vector<double>(layers, 0.0));
    std::vector<double> spent(layers);
    for (int m = 0; m < members; ++m) {
      Timing& own = timing[m];
      const int n = std::min(own.recorded, Timing::kSamples);
      own.recorded = 0;
      if (n == 0) return false;
      std::fill(spent.begin(), spent.end(), 0.0);
      for (int phase = 0; phase <= phases; ++phase) {
        const int layer = layerOfPhase(std::min(phase, phases - 1), layers);
        spent[layer] += middleOf(own.samples.data() + phase * Timing::kSamples, n);
      }
      for (int l = 0; l < layers; ++l) {
        const int neurons = ranges[m][l].end - ranges[m][l].begin;
        if (neurons > 0) cost[m][l] = spent[l] / neurons;
      }
    }
    if (costHook) costHook(cost);
    std::fill(moved.begin(), moved.end(), 0);
    bool changed = false;
    std::vector<double> known;
    std::vector<double> perStrip(members);
    std::vector<int> count(members);
    for (int l = 0; l < layers; ++l) {
      // A member without neurons of the layer counts as the middle one of the others.
      known.clear();
      for (int m = 0; m < members; ++m) {
        const double c = cost[m][l];
        if (c > 0 && std::isfinite(c)) known.push_back(c);
      }
      if (known.empty()) continue;
      std::nth_element(known.begin(), known.begin() + known.size() / 2, known.end());
      for (int m = 0; m < members; ++m) {
        const double c = cost[m][l];
        perStrip[m] = c > 0 && std::isfinite(c) ? c : known[known.size() / 2];
        count[m] = stripsIn(ranges[m][l]);
      }
      const std::vector<int> quickest = quickestShares(stripsOf(packed.layers[l].size), perStrip);
      if (quickest == count ||
          !(slowestOf(quickest, perStrip) < kWorthMoving * slowestOf(count, perStrip))) {
        continue;
      }
      std::vector<NeuronRange> before(members);
      for (int m = 0; m < members; ++m) before[m] = ranges[m][l];
      share(packed, l, quickest);
      changed = true;
      for (int m = 0; m < members; ++m) {
        const bool same =
            ranges[m][l].begin == before[m].begin && ranges[m][l].end == before[m].end;
        if (l + 1 < layers && !same) moved[m] = 1;
        if (!same) relocated[m] = 1;
      }
    }
    if (changed) chooseDeferrals(packed);
    return changed;
  }

  // The neurons of each member in each layer, for the share log.
  std::vector<std::vector<int>> neuronCounts() const {
    std::vector<std::vector<int>> counts;
    for (const std::vector<NeuronRange>& mine : ranges) {
      counts.emplace_back();
      for (NeuronRange range : mine) counts.back().push_back(range.end - range.begin);
    }
    return counts;
  }
};

TrainingTeam::TrainingTeam(PackedNetwork& packed, int threads, TeamChoice& choice)
    : packed_(packed), choice_(choice), shared_(std::make_unique<Shared>()) {
  shared_->wanted = threads;
  if (trialSteps.load() == 0 || threads <= 1) {
    startHelpers(threads);
    return;
  }
  if (choice.size == 0) choice.size = 1;  // the trials begin with one thread
  startHelpers(std::min(choice.size, threads));
}

void TrainingTeam::startHelpers(int threads) {
  Shared& shared = *shared_;
#if QUILLMARK_TRAINING_THREADS
  // Every helper waits at the start for its first job; the count is settled before the caller
  // first arrives there.
  shared.posted = 0;
  shared.go.store(false, std::memory_order_relaxed);
  if (threads > 1) shared.placement.begin(threads);
  for (int m = 1; m < threads; ++m) {
    try {
      shared.helpers.emplace_back([this, m] {
        Shared& s = *shared_;
        s.placement.report(m);
        while (!s.go.load(std::memory_order_acquire)) std::this_thread::yield();
        const PackedLayer& top = packed_.layers.back();
        for (unsigned taken = 0;; ++taken) {
          // The job, which the caller writes before it arrives (and the member's deferred move
          // meanwhile); then the output layer's values in either value set, which a step's
          // errors read first.
          s.barrier.wait(
              m, &s.jobs[taken % 2], [](int) {}, [&] { s.settlePending(packed_, m); });
          fetchAhead(top.output[0].data(), top.size);
          fetchAhead(top.output[1].data(), top.size);
          Shared::Job& job = s.jobs[taken % 2];
          if (job.kind == Shared::Kind::kStop) return;
          s.run(packed_, job, m);
        }
      });
    } catch (const std::system_error&) {
      break;  // train on the threads there are
    }
  }
  shared.members = static_cast<int>(shared.helpers.size()) + 1;
  shared.placement.settle(shared.helpers);
  shared.barrier.reset(shared.members);
  shared.go.store(true, std::memory_order_release);
#else
  (void)threads;
#endif
  shared.computeRanges(packed_);
  install();
}

// Every member's copies for its shares (the rows above them, its strips in memory of its
// own), then the strips moved there while every member waits.
void TrainingTeam::install() {
#if QUILLMARK_TRAINING_THREADS
  Shared& shared = *shared_;
  if (shared.members == 1) return;
  Shared::Job& job = shared.post(Shared::Kind::kInstall);
  shared.barrier.wait(0);
  shared.run(packed_, job, 0);
  shared.post(Shared::Kind::kPause);
  shared.barrier.wait(0);  // every member has its copies
  shared.settleHomes(packed_);
#endif
}

void TrainingTeam::stopHelpers() {
  Shared& shared = *shared_;
#if QUILLMARK_TRAINING_THREADS
  if (!shared.helpers.empty()) {
    shared.post(Shared::Kind::kStop);
    shared.barrier.wait(0);
    for (std::thread& helper : shared.helpers) helper.join();
    shared.helpers.clear();
  }
  shared.pending[0].due = false;  // the caller's copies go with the team
  shared.placement.end();
#endif
  shared.unhome(packed_);
  shared.members = 1;
  shared.computeRanges(packed_);
}

// A busy machine can make every synchronisation cost a time slice: the team then trains
// slower than fewer threads would. Now and then it times some presentations on one thread,
// two, four ... and all of them (a trial ends as soon as it is slower than the best so far),
// and goes on with the fastest for up to 200 times as many, timed in stretches: one much
// slower than its trial (the machine got busier) starts the trials again. Trials and
// stretches last at least a twentieth of a second, long enough for a time slice taken from
// one of the team's processors not to decide them. The results are the same on any number of
// threads.
void TrainingTeam::reconsider(double seconds) {
  Shared& shared = *shared_;
  TeamChoice& choice = choice_;
  const int trial = trialSteps.load();
  if (shared.wanted <= 1 || trial == 0) return;
  choice.seconds += seconds;
  ++choice.steps;
  const double least = trialFloor.load();
  const bool whole = choice.steps >= trial && choice.seconds >= least;
  // A trial slower than the best so far ends once it has taken as long as a whole trial of
  // the best did.
  const bool losing = !choice.running && choice.bestSize != 0 &&
                      choice.seconds > std::max(choice.bestPerStep * trial, least) &&
                      choice.seconds > choice.bestPerStep * choice.steps;
  if (!whole && !losing) return;
  const double perStep = choice.seconds / choice.steps;
  const int size = shared.members;
  choice.steps = 0;
  choice.seconds = 0.0;
  int next = size;
  if (choice.running) {
    if (--choice.stretchesLeft > 0 && perStep < 1.5 * choice.bestPerStep) return;
    choice.running = false;
    choice.bestSize = 0;
    next = 1;
  } else {
    if (!losing && (choice.bestSize == 0 || perStep < choice.bestPerStep)) {
      choice.bestSize = size;
      choice.bestPerStep = perStep;
    }
    if (size < shared.wanted) {
      next = std::min(2 * size, shared.wanted);
    } else {
      choice.running = true;
      choice.stretchesLeft = 200;
      next = choice.bestSize;
    }
  }
  choice.size = next;
  if (next != size) {
    stopHelpers();
    startHelpers(next);
  }
}

TrainingTeam::~TrainingTeam() {
  try {
    finish();
  } catch (...) {
    // Reported by the caller's own finish() when it wants to know.
  }
}

int TrainingTeam::size() const {
  return shared_->members;
}

void TrainingTeam::forward(const double* input, int slot) {
  Shared& shared = *shared_;
  Shared::Job& job = shared.post(Shared::Kind::kForward);
  job.input = input;
  job.slot = slot;
#if QUILLMARK_TRAINING_THREADS
  if (shared.members > 1) {
    shared.barrier.wait(
        0, nullptr, [](int) {}, [&] { shared.settlePending(packed_, 0); });
  }
#endif
  shared.run(packed_, job, 0);
}

void TrainingTeam::step(const double* desired, const double* input, const double* nextInput,
                        const double* nextDesired, double learningRate, double momentum) {
  const auto begin = std::chrono::steady_clock::now();
  Shared& shared = *shared_;
  Shared::Job& job = shared.post(Shared::Kind::kStep);
  job.input = input;
  job.desired = desired;
  job.next = nextInput;
  job.nextDesired = nextDesired;
  job.slot = packed_.current;
  job.learningRate = learningRate;
  job.momentum = momentum;
  if (shared.members > 1 && shared.pace.lastEnd != 0) {
    // The caller's own work since its last presentation holds up the next like a phase of it.
    Shared::Timing& own = shared.timing[0];
    const int phases = phasesOf(static_cast<int>(packed_.layers.size()));
    own.samples[phases * Shared::Timing::kSamples + own.recorded % Shared::Timing::kSamples] =
        static_cast<std::uint32_t>(
            std::min<std::uint64_t>(ticks() - shared.pace.lastEnd, UINT32_MAX));
  }
#if QUILLMARK_TRAINING_THREADS
  if (shared.members > 1) {
    shared.barrier.wait(
        0, nullptr, [](int) {}, [&] { shared.settlePending(packed_, 0); });
  }
#endif
  shared.run(packed_, job, 0);
  // The others read the job's copy of the value set, not packed.current.
  if (nextInput) packed_.current = 1 - job.slot;
  if (shared.failed.load(std::memory_order_acquire)) std::rethrow_exception(shared.failure);
  // The first time soon after the start (32 presentations warm the caches), then at twice the
  // distance each time up to the full one.
  const int balanceEvery = rebalanceSteps.load(std::memory_order_relaxed);
  const int balances = std::min(shared.pace.balances, 3);
  if (shared.members > 1 && balanceEvery > 0 &&
      ++shared.pace.sinceBalance >= std::min(balanceEvery, kFirstBalance << balances)) {
    ++shared.pace.balances;
    rebalance();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  if (std::vector<double>* log = stepLog.load(std::memory_order_relaxed)) log->push_back(seconds);
  reconsider(seconds);
  shared.pace.lastEnd = shared.members > 1 ? ticks() : 0;
}

// Each member's share of every layer in proportion to its speed as timed since the last time,
// where that pays: the processors of one machine can run the same work at quite different
// speeds, and every phase lasts as long as its slowest member. Each neuron's sums keep their
// order whoever computes them.
void TrainingTeam::rebalance() {
#if QUILLMARK_TRAINING_THREADS
  Shared& shared = *shared_;
  shared.pace.sinceBalance = 0;
  shared.post(Shared::Kind::kPause);
  shared.barrier.wait(0);  // every member is done with every presentation so far
  if (!shared.plan(packed_)) return;
  if (auto* log = shareLog.load(std::memory_order_relaxed)) log->push_back(shared.neuronCounts());
  install();
  if (shared.failed.load(std::memory_order_acquire)) std::rethrow_exception(shared.failure);
#endif
}

void TrainingTeam::finish() {
  Shared& shared = *shared_;
  shared.wanted = 1;
  stopHelpers();
  if (shared.failed.exchange(false, std::memory_order_acquire)) {
    std::rethrow_exception(shared.failure);
  }
}

}  // namespace detail
}  // namespace vadov
