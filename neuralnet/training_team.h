// Threads that train one packed network together, each on its own neurons of every layer,
// so that each keeps its share of the weights and previous changes in its own cache, in
// memory it allocated itself (the layers' strips point there while the team has helpers, and
// are copied back when they end). For its
// hidden error sums each also keeps a copy of the links from its neurons to the layer above,
// moved by the same operations as the originals, so that no thread reads memory another
// writes within a presentation except the layers' values. Every neuron is computed by the
// same operations as on one thread, so the results are the same bit for bit whatever the
// number of threads. Two synchronisations per presentation of a two-layer network. Internal
// to the fast path.
//
// The team is driven from one thread (the caller's, which works as member 0); its calls are
// not for use from several threads. Helper threads live from construction to finish(). On
// Linux every member, the caller too, is pinned to a processor of its own (among those the
// process may use) while the team has helpers; finish() gives the caller its affinity back. On
// Windows the library starts no threads: a team there always has one member.
#ifndef QUILLMARK_NEURALNET_TRAINING_TEAM_H_
#define QUILLMARK_NEURALNET_TRAINING_TEAM_H_

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "neuralnet/fast_path_kernel.h"

namespace vadov {
namespace detail {

// The most threads a team has.
constexpr int kMaxTeamSize = 64;

// How many threads training `packed` on `requested` threads uses: fewer when the network is
// too small for each to have at least a set number of links (threads would cost more than they
// save), never more than its widest layer has strips nor kMaxTeamSize, at least 1.
int teamSize(const PackedNetwork& packed, int requested);

// The links per thread below which teamSize takes fewer threads; returns the previous value.
// For tests, which train small networks on many threads.
int setMinimumLinksPerThread(int links);

// Presentations of each trial of TrainingTeam's choice of its number of threads (200; the
// fastest then trains 200 times as many); 0 keeps the team on all its threads. Returns the
// previous value. For tests, which make the team switch often or never.
int setTrialPresentations(int presentations);

// The least time each trial and each stretch of the run between trials takes, whatever its
// presentations (0.05 s): a shorter one is decided by whether another program took one of
// the team's processors for a time slice in it. Returns the previous value. For tests, which
// make the team switch every few presentations.
double setTrialSeconds(double seconds);

// Where teams record the seconds of every step (one presentation) from now on, or null (the
// default) for nowhere; returns the previous log. For benchmarks, which look at single
// presentations apart from the ones another program's time slice held up; the caller keeps
// the log alive and uses it from one training at a time.
std::vector<double>* setStepLog(std::vector<double>* log);

// Presentations between two re-balancings of a team's shares (256); 0 keeps the shares even.
// Returns the previous value. For tests, which re-balance often, and benchmarks.
int setRebalancePresentations(int presentations);

// Whether members with fewer output strips than another move their copies of the rows above
// while they wait at the next meeting (true, the default) or in the sweep that sums over them;
// returns the previous setting. The results are the same either way. For benchmarks.
bool setLateRowMoves(bool late);

// Which members move a layer's weights while they wait at the meeting before its update, and
// once they leave only sum the next pair over them, rather than doing both in one sweep once
// they leave: none, those that are not the last to arrive (the default), or all. Returns the
// previous setting. The results are the same in every case. For tests and benchmarks.
enum class EarlyUpdates { kNone, kWhileWaiting, kAll };
EarlyUpdates setEarlyUpdates(EarlyUpdates early);

// Called at every re-balancing with each member's measured time per neuron of each layer
// ([member][layer]; 0 where the member has no neurons of the layer), which it may change. For
// tests, which make members look uneven; an empty function (the default) keeps the measures.
// Returns the previous hook.
using CostHook = std::function<void(std::vector<std::vector<double>>& costs)>;
CostHook setCostHook(CostHook hook);

// Called on each member's thread as it copies its strips into memory of its own (whenever its
// shares change); true makes it go without, as when the system has no memory left, and its
// strips stay where they are. For tests and benchmarks; it must be safe to call from several
// threads at once. An empty function (the default) refuses none. Returns the previous one.
using HomeRefusal = std::function<bool(int member)>;
HomeRefusal setHomeRefusal(HomeRefusal refusal);

// Where teams record the neurons of each member in each layer ([member][layer]) whenever
// their shares change, or null (the default); returns the previous log. For tests and
// benchmarks, from one training at a time.
std::vector<std::vector<std::vector<int>>>* setShareLog(
    std::vector<std::vector<std::vector<int>>>* log);

// What teams have found out about whether their threads pay for one network, kept by the
// caller from one training to the next (TrainingTeam's trials).
struct TeamChoice {
  bool running = false;   // on `size` threads between trials; otherwise timing `size` threads
  int size = 0;           // 0: none yet (the trials begin with one thread)
  int steps = 0;          // presentations of the present trial or stretch of the run so far
  double seconds = 0;     // their time
  int stretchesLeft = 0;  // of the run
  int bestSize = 0;       // the fastest of the trials so far
  double bestPerStep = 0;
};

class TrainingTeam {
 public:
  // Starts threads - 1 helpers (fewer if the system gives fewer). Every few tens of thousands
  // of presentations the team times some on one thread, two, four ... and all of them, and
  // goes on with the fastest: on a busy machine waiting for each other can cost more than the
  // threads save. Members start with even shares of every layer; every few hundred
  // presentations the shares follow the members' measured speeds, as the team waits for its
  // slowest member at every phase.
  TrainingTeam(PackedNetwork& packed, int threads, TeamChoice& choice);
  ~TrainingTeam();
  TrainingTeam(const TrainingTeam&) = delete;
  TrainingTeam& operator=(const TrainingTeam&) = delete;

  int size() const;

  // PackedNetwork::forward on every member.
  void forward(const double* input, int slot);
  // The errors of the pair in hand (value set packed.current) and its update, as
  // PackedNetwork::computeErrors then update: with a nextInput, evaluated on the moved
  // weights in the same sweep, the next pair becomes current; `nextDesired` (or null) is its
  // desired output, which the members fetch ahead. Members may still read `input`,
  // `nextInput` and `nextDesired` until the next call: the caller must not change them before.
  void step(const double* desired, const double* input, const double* nextInput,
            const double* nextDesired, double learningRate, double momentum);
  // Ends the helpers once they are done; the team has one member afterwards. Rethrows the
  // first exception a member met on the way (an activation function that threw) that step
  // has not rethrown yet.
  void finish();

 private:
  struct Shared;  // training_team.cpp
  void startHelpers(int threads);
  void stopHelpers();
  void reconsider(double seconds);
  void rebalance();
  void install();

  PackedNetwork& packed_;
  TeamChoice& choice_;
  std::unique_ptr<Shared> shared_;
};

}  // namespace detail
}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_TRAINING_TEAM_H_
