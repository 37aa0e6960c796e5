// Training on several threads against training on one: weights, biases, previous changes and
// caches bit for bit, for the recognition network and odd shapes, whole trainings and ones
// an exception stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "neuralnet/fast_path.h"
#include "neuralnet/fast_path_kernel.h"
#include "neuralnet/tests/test_support.h"
#include "neuralnet/tests/training_comparison.h"
#include "neuralnet/training_team.h"
#include "neuralnet/vadov.h"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>

#include <map>
#include <mutex>
#include <set>
#include <thread>
#endif

namespace {

using vadov::MultiLayerNetwork;
using vadov::TrainingSet;
using vadov::Vector;
using vadov_test::expectSameState;
using vadov_test::FailingSet;
using vadov_test::makeNetwork;
using vadov_test::makeSet;

// Small networks train on as many threads as asked, so that every split of their layers is
// tried, and the team stays on its threads however fast one thread would be.
class EveryNetworkSplits : public ::testing::Test {
 protected:
  EveryNetworkSplits()
      : links_(vadov::detail::setMinimumLinksPerThread(0)),
        trial_(vadov::detail::setTrialPresentations(0)),
        trialSeconds_(vadov::detail::setTrialSeconds(0.0)) {}
  ~EveryNetworkSplits() override {
    vadov::detail::setMinimumLinksPerThread(links_);
    vadov::detail::setTrialPresentations(trial_);
    vadov::detail::setTrialSeconds(trialSeconds_);
  }

 private:
  int links_;
  int trial_;
  double trialSeconds_;
};

// Members meet in rounds with partners 1, 2, 4 ... places on: counts that are not powers of two
// wrap around, and 16 takes a fourth round.
const int kThreadCounts[] = {2, 3, 5, 8, 16};

// The message of the exception that ended training ("" if none).
std::string train(MultiLayerNetwork& net, TrainingSet& set, int threads, int epochs, double rate,
                  double momentum) {
  net.setTrainingThreads(threads);
  try {
    net.train(set, epochs, rate, momentum);
  } catch (const vadov::Exception& e) {
    return e.getMessage();
  }
  return std::string();
}

struct Shape {
  std::vector<int> sizes;
  int pairs;
  int epochs;
  double rate;
  double momentum;
};

// Trains one network per thread count on the same pairs and compares each with one thread;
// a second call on each shows that the state left for the next call agrees too.
void expectSameForEveryThreadCount(const Shape& shape,
                                   const std::function<std::unique_ptr<TrainingSet>()>& makePairs) {
  auto reference = makeNetwork(shape.sizes, 3);
  auto referenceSet = makePairs();
  const std::string message =
      train(*reference, *referenceSet, 1, shape.epochs, shape.rate, shape.momentum);
  auto referenceAgain = makePairs();
  train(*reference, *referenceAgain, 1, 1, shape.rate, shape.momentum);
  for (int threads : kThreadCounts) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    auto net = makeNetwork(shape.sizes, 3);
    auto set = makePairs();
    EXPECT_EQ(train(*net, *set, threads, shape.epochs, shape.rate, shape.momentum), message);
    EXPECT_EQ(set->epochOver(), referenceSet->epochOver());
    auto again = makePairs();
    train(*net, *again, threads, 1, shape.rate, shape.momentum);
    expectSameState(*net, *reference);
  }
}

TEST_F(EveryNetworkSplits, EveryThreadCountTrainsLikeOne) {
  // Layers of one strip and less, layers that do not split evenly, three layers after the
  // input (hidden errors from hidden errors), a single neuron, and the recognition network.
  // Members with fewer output strips than another move their copies of the rows above late:
  // three output strips among 2, 5 and 8 members, with a layer of several strips between.
  const Shape shapes[] = {
      {{5, 7, 3}, 4, 3, 0.5, 0.9},       {{9, 17, 11, 5}, 4, 3, 0.2, 0.0},
      {{1, 1}, 3, 2, 0.7, 1.5},          {{20, 33, 2}, 5, 2, 1.0, 0.5},
      {{37, 45, 13}, 6, 2, 0.3, 0.5},    {{12, 40, 24, 17}, 5, 3, 0.4, 0.5},
      {{256, 320, 80}, 3, 2, 0.05, 0.5},
  };
  for (bool wide : {true, false}) {
    const bool was = vadov::detail::useWideLanes(wide);
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(::testing::Message()
                   << shape.sizes[0] << "-" << shape.sizes[1] << ", " << shape.sizes.size()
                   << " layers" << (wide ? ", four lanes" : ", two lanes"));
      expectSameForEveryThreadCount(shape, [&] {
        return std::make_unique<TrainingSet>(
            makeSet(shape.sizes.front(), shape.sizes.back(), shape.pairs));
      });
    }
    vadov::detail::useWideLanes(was);
  }
}

// Inputs of 1 and +0 only (as glyphs give them), for every third pair with -0 among them too,
// and desired outputs of 0 and 1 (one class a pair), for some pairs with a -0. With no
// momentum, a change of -0 rather than +0 (a -0 input taken for +0) shows in the previous
// changes.
TEST_F(EveryNetworkSplits, GlyphInputsAndOneHotOutputsTrainLikeOneThread) {
  const Shape shapes[] = {{{20, 33, 6}, 6, 3, 0.5, 0.0}, {{256, 320, 80}, 6, 2, 0.05, 0.0}};
  for (const Shape& shape : shapes) {
    const int inputs = shape.sizes.front();
    const int outputs = shape.sizes.back();
    SCOPED_TRACE(inputs);
    expectSameForEveryThreadCount(shape, [&] {
      auto set = std::make_unique<TrainingSet>(inputs, outputs);
      for (int p = 0; p < shape.pairs; ++p) {
        Vector in(inputs);
        for (int i = 0; i < inputs; ++i) {
          const int kind = (i * 7 + p * 3) % 4;
          in[i] = kind == 0 ? 1.0 : kind == 1 && p % 3 == 2 ? -0.0 : 0.0;
        }
        Vector out(outputs, 0.0);
        out[(p * 5) % outputs] = 1.0;
        if (p % 3 == 1) out[(p * 5 + 1) % outputs] = -0.0;
        set->addIOpair(in, out);
      }
      return set;
    });
  }
}

// A set that fails part way, at the first pair, within an epoch and at an epoch's start, and
// pairs the network refuses: the pairs before stay applied, the same on every thread count.
TEST_F(EveryNetworkSplits, TrainingStoppedByAnExceptionLeavesTheSameState) {
  const Shape shapes[] = {{{6, 17, 3}, 4, 3, 0.4, 0.5}, {{256, 320, 80}, 3, 2, 0.05, 0.5}};
  for (const Shape& shape : shapes) {
    const int inputs = shape.sizes.front();
    const int outputs = shape.sizes.back();
    for (int failAt : {1, 3, 5}) {
      SCOPED_TRACE(::testing::Message() << inputs << " inputs, set fails at read " << failAt);
      expectSameForEveryThreadCount(shape, [&] {
        return std::make_unique<FailingSet>(makeSet(inputs, outputs, shape.pairs), failAt);
      });
    }
    const struct {
      const char* name;
      Vector input;
      Vector output;
    } refused[] = {
        {"input too long", Vector(inputs + 1, 1.0), Vector(outputs, 0.5)},
        {"output too short", Vector(inputs, 1.0), Vector(outputs - 1, 0.5)},
    };
    for (const auto& bad : refused) {
      SCOPED_TRACE(::testing::Message() << inputs << " inputs, " << bad.name);
      expectSameForEveryThreadCount(shape, [&] {
        auto set = std::make_unique<TrainingSet>(makeSet(inputs, outputs, shape.pairs));
        set->addIOpair(bad.input, bad.output);
        return set;
      });
    }
  }
}

// The team weighs its threads against one thread every presentation: training goes from many
// threads to one and back within a call and across calls, and must not notice.
TEST_F(EveryNetworkSplits, GoingFromManyThreadsToOneAndBackKeepsTheResults) {
  vadov::detail::setTrialPresentations(1);
  const Shape shapes[] = {{{9, 17, 11, 5}, 7, 40, 0.2, 0.5}, {{37, 45, 13}, 9, 30, 0.3, 0.5}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.sizes[0]);
    expectSameForEveryThreadCount(shape, [&] {
      return std::make_unique<TrainingSet>(
          makeSet(shape.sizes.front(), shape.sizes.back(), shape.pairs));
    });
  }
}

// Shares of each layer that follow the members' speeds, changed every two presentations: the
// hook gives each member a time per neuron that differs from call to call, so that strips, and
// the copies of the rows above them, change hands all through a training, members are left
// without neurons of a layer and get some again.
class UnevenShares : public EveryNetworkSplits {
 protected:
  UnevenShares()
      : every_(vadov::detail::setRebalancePresentations(2)),
        hook_(vadov::detail::setCostHook(
            [this](std::vector<std::vector<double>>& costs) { makeUneven(costs); })),
        log_(vadov::detail::setShareLog(&shares_)) {}
  ~UnevenShares() override {
    vadov::detail::setRebalancePresentations(every_);
    vadov::detail::setCostHook(hook_);
    vadov::detail::setShareLog(log_);
  }

  void makeUneven(std::vector<std::vector<double>>& costs) {
    ++calls_;
    for (std::size_t m = 0; m < costs.size(); ++m) {
      for (std::size_t l = 0; l < costs[m].size(); ++l) {
        costs[m][l] = 1.0 + static_cast<double>((m * 7 + l * 3 + calls_) % 5) * 2.0;
        if ((m + calls_) % 6 == 0) costs[m][l] = 0.0;  // as if the member had no neurons there
      }
    }
  }

  // Whether some logged share gave a member more neurons of a layer than an even one would.
  bool someShareWasUneven() const {
    for (const auto& members : shares_) {
      for (std::size_t l = 0; l < members[0].size(); ++l) {
        int total = 0;
        for (const auto& own : members) total += own[l];
        const int strips = (total + 7) / 8;
        const int most =
            (strips + static_cast<int>(members.size()) - 1) / static_cast<int>(members.size()) * 8;
        for (const auto& own : members) {
          if (own[l] > most) return true;
        }
      }
    }
    return false;
  }

  std::vector<std::vector<std::vector<int>>> shares_;

 private:
  int calls_ = 0;
  int every_;
  vadov::detail::CostHook hook_;
  std::vector<std::vector<std::vector<int>>>* log_;
};

TEST_F(UnevenShares, SharesChangedWithinATrainingKeepTheResults) {
  const Shape shapes[] = {
      {{5, 7, 3}, 4, 3, 0.5, 0.9},
      {{20, 70, 30, 9}, 5, 4, 0.3, 0.5},
      {{37, 45, 13}, 6, 3, 0.3, 0.5},
      {{256, 320, 80}, 4, 3, 0.05, 0.5},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(::testing::Message() << shape.sizes[0] << "-" << shape.sizes[1] << ", "
                                      << shape.sizes.size() << " layers");
    shares_.clear();
    expectSameForEveryThreadCount(shape, [&] {
      return std::make_unique<TrainingSet>(
          makeSet(shape.sizes.front(), shape.sizes.back(), shape.pairs));
    });
    if (shape.sizes[1] >= 45) {
      EXPECT_TRUE(someShareWasUneven());
    }
  }
}

// The team's own timings instead of the hook's, shares reconsidered every presentation, while
// the team also goes from many threads to one and back.
TEST_F(UnevenShares, MeasuredSpeedsAndChangesOfTeamKeepTheResults) {
  vadov::detail::setCostHook(nullptr);
  vadov::detail::setRebalancePresentations(1);
  vadov::detail::setTrialPresentations(3);
  const Shape shape{{37, 45, 13}, 9, 12, 0.3, 0.5};
  expectSameForEveryThreadCount(shape, [&] {
    return std::make_unique<TrainingSet>(
        makeSet(shape.sizes.front(), shape.sizes.back(), shape.pairs));
  });
}

// A set that fails after the shares have changed several times: the state left is one
// thread's.
TEST_F(UnevenShares, TrainingStoppedAfterSharesChangedLeavesTheSameState) {
  const struct {
    Shape shape;
    int failAt;
  } cases[] = {
      {{{20, 70, 30, 9}, 5, 4, 0.3, 0.5}, 7},
      {{{20, 70, 30, 9}, 5, 4, 0.3, 0.5}, 12},
      {{{256, 320, 80}, 3, 3, 0.05, 0.5}, 8},
  };
  for (const auto& test : cases) {
    const int inputs = test.shape.sizes.front();
    const int outputs = test.shape.sizes.back();
    SCOPED_TRACE(::testing::Message() << inputs << " inputs, set fails at read " << test.failAt);
    expectSameForEveryThreadCount(test.shape, [&] {
      return std::make_unique<FailingSet>(makeSet(inputs, outputs, test.shape.pairs), test.failAt);
    });
  }
}

// Members that cannot get memory of their own for their strips: the strips go back to their
// layers' storage, or stay there, until a later change of shares moves them all. Refused at
// every change, at some of them (members taking turns), or only for the caller.
TEST_F(UnevenShares, MembersWithoutMemoryOfTheirOwnKeepTheResults) {
  std::atomic<int> asked{0};
  const struct {
    const char* name;
    std::function<bool(int)> refuse;
  } refusals[] = {
      {"every member, every time", [](int) { return true; }},
      {"members in turn", [&](int m) { return (asked++ + m) % 3 == 0; }},
      {"the caller only", [](int m) { return m == 0; }},
  };
  const Shape shapes[] = {{{20, 70, 30, 9}, 5, 4, 0.3, 0.5}, {{256, 320, 80}, 4, 2, 0.05, 0.5}};
  for (const auto& refusal : refusals) {
    const vadov::detail::HomeRefusal before = vadov::detail::setHomeRefusal(refusal.refuse);
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(::testing::Message() << refusal.name << ", " << shape.sizes[0] << " inputs");
      expectSameForEveryThreadCount(shape, [&] {
        return std::make_unique<TrainingSet>(
            makeSet(shape.sizes.front(), shape.sizes.back(), shape.pairs));
      });
    }
    vadov::detail::setHomeRefusal(before);
  }
}

double one(double);

// An activation function that throws once a set has handed out some pairs.
std::atomic<bool> armed{false};
double throwsWhenArmed(double x) {
  if (armed.load(std::memory_order_relaxed)) throw vadov::Exception("Armed::f() - armed");
  return x;
}
class ArmingSet : public TrainingSet {
 public:
  ArmingSet(TrainingSet pairs, int armAt) : TrainingSet(pairs), armAt_(armAt) {}
  void getNextPair(Vector& input, Vector& output) override {
    if (++reads_ == armAt_) armed.store(true, std::memory_order_relaxed);
    TrainingSet::getNextPair(input, output);
  }

 private:
  int armAt_;
  int reads_ = 0;
};

// An activation function that throws on the members' neurons after the shares have changed
// several times ends training with its message on every thread count.
TEST_F(UnevenShares, ActivationFunctionThatThrowsAfterSharesChangedEndsTraining) {
  for (int threads : {1, 2, 3, 8}) {
    SCOPED_TRACE(threads);
    auto net = makeNetwork({12, 70, 5}, 7);
    net->setActivationFunction(1, throwsWhenArmed, one);
    ArmingSet set(makeSet(12, 5, 3), 11);
    armed = false;
    EXPECT_EQ(train(*net, set, threads, 5, 0.3, 0.5),
              "MultiLayerNetwork::train() - Armed::f() - armed");
    armed = false;
  }
}

// Members move a layer's weights while they wait at the meeting before its update and then
// only sum the next pair over them, where they are not the last to arrive: every member doing
// so, or none, gives the same bits as one thread, with a layer between, output strips that do
// not split evenly, a set that fails and an activation function that throws.
TEST_F(EveryNetworkSplits, WeightsMovedWhileWaitingOrInTheSweepTrainLikeOneThread) {
  const Shape shapes[] = {{{9, 17, 11, 5}, 4, 3, 0.2, 0.5},
                          {{12, 40, 24, 17}, 5, 3, 0.4, 0.5},
                          {{256, 320, 80}, 3, 2, 0.05, 0.5}};
  using vadov::detail::EarlyUpdates;
  for (EarlyUpdates when : {EarlyUpdates::kAll, EarlyUpdates::kNone}) {
    const EarlyUpdates was = vadov::detail::setEarlyUpdates(when);
    for (const Shape& shape : shapes) {
      const int inputs = shape.sizes.front();
      const int outputs = shape.sizes.back();
      SCOPED_TRACE(::testing::Message() << shape.sizes[1] << "-" << shape.sizes[2]
                                        << (when == EarlyUpdates::kAll ? ", all" : ", none"));
      expectSameForEveryThreadCount(shape, [&] {
        return std::make_unique<TrainingSet>(makeSet(inputs, outputs, shape.pairs));
      });
      expectSameForEveryThreadCount(shape, [&] {
        return std::make_unique<FailingSet>(makeSet(inputs, outputs, shape.pairs), 6);
      });
    }
    for (int threads : {2, 3, 8}) {
      auto net = makeNetwork({12, 40, 20}, 7);
      net->setActivationFunction(2, throwsWhenArmed, one);
      ArmingSet set(makeSet(12, 20, 3), 5);
      armed = false;
      EXPECT_EQ(train(*net, set, threads, 3, 0.3, 0.5),
                "MultiLayerNetwork::train() - Armed::f() - armed")
          << threads;
      armed = false;
    }
    vadov::detail::setEarlyUpdates(was);
  }
}

// The shares a team takes for given times per neuron make its slowest member as quick as any
// split of the layer between two members could.
TEST_F(EveryNetworkSplits, SharesMakeTheSlowestMemberAsQuickAsAnySplit) {
  const int every = vadov::detail::setRebalancePresentations(1);
  const struct {
    double first, second;
  } speeds[] = {{1.0, 3.0}, {5.0, 1.0}, {1.0, 1.25}, {2.0, 7.0}};
  for (const auto& speed : speeds) {
    SCOPED_TRACE(::testing::Message() << speed.first << " : " << speed.second);
    std::vector<std::vector<std::vector<int>>> shares;
    vadov::detail::setShareLog(&shares);
    vadov::detail::setCostHook([&](std::vector<std::vector<double>>& costs) {
      for (std::size_t m = 0; m < costs.size(); ++m) {
        for (double& c : costs[m]) c = m == 0 ? speed.first : speed.second;
      }
    });
    auto net = makeNetwork({30, 200, 61}, 4);
    TrainingSet set = makeSet(30, 61, 3);
    train(*net, set, 2, 1, 0.1, 0.5);
    vadov::detail::setCostHook(nullptr);
    vadov::detail::setShareLog(nullptr);
    ASSERT_FALSE(shares.empty());
    const std::vector<int> sizes{200, 61};
    for (std::size_t l = 0; l < sizes.size(); ++l) {
      const int strips = (sizes[l] + 7) / 8;
      double best = 1e300;
      for (int first = 0; first <= strips; ++first) {
        best = std::min(best, std::max(speed.first * first, speed.second * (strips - first)));
      }
      const std::vector<std::vector<int>>& last = shares.back();
      ASSERT_EQ(last[0][l] + last[1][l], sizes[l]);
      const int first = (last[0][l] + 7) / 8;
      EXPECT_EQ(std::max(speed.first * first, speed.second * (strips - first)), best)
          << "layer " << l << ": " << first << " of " << strips << " strips to the first";
    }
  }
  vadov::detail::setRebalancePresentations(every);
}

double refuseLargeSums(double x) {
  if (x > 0.5) throw vadov::Exception("Refusing::f() - sum too large");
  return x;
}
double one(double) {
  return 1.0;
}

// An activation function that throws on one thread's neurons: the others must not wait for it
// forever, and the failure comes out as training's own.
TEST_F(EveryNetworkSplits, ActivationFunctionThatThrowsEndsTrainingOnEveryThreadCount) {
  for (int threads : {1, 2, 3, 8}) {
    SCOPED_TRACE(threads);
    auto net = makeNetwork({12, 40, 5}, 7);
    net->setActivationFunction(1, refuseLargeSums, one);
    TrainingSet set = makeSet(12, 5, 3);
    EXPECT_EQ(train(*net, set, threads, 2, 0.3, 0.5),
              "MultiLayerNetwork::train() - Refusing::f() - sum too large");
  }
}

// A member's hidden errors over its copy of the rows above, and the move of that copy, in one
// sweep or in two (the move later, as a member with time to spare at the end of a presentation
// does it): the same errors and the same rows, bit for bit, whatever the range and the lanes.
TEST(ParallelTrainingTest, RowsMovedLaterEndAsRowsMovedInTheSweep) {
  const struct {
    std::vector<int> sizes;
    vadov::detail::NeuronRange range;  // of the hidden layer
  } cases[] = {
      {{9, 21, 17}, {0, 8}}, {{9, 21, 17}, {8, 21}}, {{9, 21, 17}, {0, 21}},
      {{4, 16, 3}, {8, 16}}, {{6, 5, 1}, {0, 5}},    {{30, 40, 80}, {16, 40}},
  };
  for (bool wide : {true, false}) {
    const bool was = vadov::detail::useWideLanes(wide);
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.sizes[1] << "-" << c.sizes[2] << " from "
                                        << c.range.begin << (wide ? ", four lanes" : ""));
      auto net = makeNetwork(c.sizes, 29);
      vadov::detail::PackedNetwork packed;
      ASSERT_TRUE(vadov::FastPath::pack(*net, packed));
      const Vector input = vadov_test::inputPattern(c.sizes[0], 1);
      packed.forward(input.data(), 0);
      Vector desired(c.sizes[2], 0.2);
      desired[0] = 0.9;
      vadov::detail::LineVector errors(packed.layers[1].stride);
      packed.outputErrors(0, desired.data(), packed.all(1), errors.data());
      vadov::detail::PackedNetwork late = packed;
      vadov::detail::PackedLayer rows = packed.rowsAbove(0, c.range);
      vadov::detail::PackedLayer lateRows = rows;
      packed.hiddenErrorsFromRows(0, 0, c.range, rows, errors.data(), 0.3, 0.7);
      late.hiddenErrorsFromRowsOnly(0, 0, c.range, lateRows, errors.data());
      for (int h = c.range.begin; h < c.range.end; ++h) {
        ASSERT_EQ(vadov_test::bitsOf(late.layers[0].error[h]),
                  vadov_test::bitsOf(packed.layers[0].error[h]))
            << "error " << h;
      }
      vadov::detail::PackedNetwork::moveRows(lateRows, errors.data(), 0.3, 0.7);
      for (int k = 0; k < rows.sources; ++k) {
        for (int j = 0; j < rows.size; ++j) {
          ASSERT_EQ(vadov_test::bitsOf(lateRows.weight(k, j)),
                    vadov_test::bitsOf(rows.weight(k, j)))
              << k << " " << j;
          ASSERT_EQ(vadov_test::bitsOf(lateRows.previous(k, j)),
                    vadov_test::bitsOf(rows.previous(k, j)))
              << k << " " << j;
        }
      }
    }
    vadov::detail::useWideLanes(was);
  }
}

TEST(ParallelTrainingTest, ThreadsAreASettingOfTheNetworkAndPayOnlyOnLargeOnes) {
  MultiLayerNetwork net(3);
  EXPECT_EQ(net.getTrainingThreads(), 1);
  net.setTrainingThreads(0);
  EXPECT_EQ(net.getTrainingThreads(), 1);
  net.setTrainingThreads(6);
  EXPECT_EQ(net.getTrainingThreads(), 6);

  vadov::detail::PackedNetwork small;
  small.layers.resize(2);
  small.layers[0].resize(5, 7);
  small.layers[1].resize(7, 3);
  EXPECT_EQ(vadov::detail::teamSize(small, 8), 1);
  vadov::detail::PackedNetwork large;
  large.layers.resize(2);
  large.layers[0].resize(256, 320);
  large.layers[1].resize(320, 80);
  EXPECT_EQ(vadov::detail::teamSize(large, 1), 1);
  EXPECT_EQ(vadov::detail::teamSize(large, 8), 8);
  vadov::detail::PackedNetwork huge;
  huge.layers.resize(1);
  huge.layers[0].resize(1024, 1024);
  EXPECT_EQ(vadov::detail::teamSize(huge, 1000), vadov::detail::kMaxTeamSize);
}

// A step log gets one time for every presentation, on one thread and on several, and none
// once it is taken away.
TEST_F(EveryNetworkSplits, TheStepLogTimesEveryPresentation) {
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    auto net = makeNetwork({20, 33, 4}, 5);
    TrainingSet set = makeSet(20, 4, 5);
    std::vector<double> log;
    EXPECT_EQ(vadov::detail::setStepLog(&log), nullptr);
    train(*net, set, threads, 3, 0.3, 0.5);
    EXPECT_EQ(vadov::detail::setStepLog(nullptr), &log);
    EXPECT_EQ(log.size(), 3u * 5u);
    for (double seconds : log) EXPECT_GE(seconds, 0.0);
    train(*net, set, threads, 1, 0.3, 0.5);
    EXPECT_EQ(log.size(), 3u * 5u);
  }
}

#if defined(__linux__)
// The processors each thread evaluated neurons on.
std::mutex seenLock;
std::map<std::thread::id, std::set<int>> seen;
double recordingIdentity(double x) {
  std::lock_guard<std::mutex> hold(seenLock);
  seen[std::this_thread::get_id()].insert(sched_getcpu());
  return x;
}

// Every member trains on a processor of its own, and stays there.
TEST_F(EveryNetworkSplits, MembersKeepAProcessorEachWhileTheyTrain) {
  cpu_set_t allowed;
  ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed), 0);
  const int threads = 4;
  if (CPU_COUNT(&allowed) < threads) GTEST_SKIP() << "fewer processors than members";
  auto net = makeNetwork({20, 33, 4}, 5);
  net->setActivationFunction(1, recordingIdentity, one);
  TrainingSet set = makeSet(20, 4, 4);
  seen.clear();
  EXPECT_EQ(train(*net, set, threads, 20, 0.01, 0.5), "");
  ASSERT_EQ(static_cast<int>(seen.size()), threads);
  std::set<int> processors;
  for (const auto& thread : seen) {
    EXPECT_EQ(thread.second.size(), 1u);
    processors.insert(*thread.second.begin());
  }
  EXPECT_EQ(static_cast<int>(processors.size()), threads);
}

// A trial of a number of threads lasts its presentations and at least its time: with a time
// longer than the training the team never leaves its first trial (one thread), without one
// it goes on to two and four threads after a presentation each.
TEST_F(EveryNetworkSplits, TrialsLastAtLeastTheirTime) {
  vadov::detail::setTrialPresentations(1);
  const struct {
    double seconds;
    bool severalThreads;
  } cases[] = {{0.0, true}, {1000.0, false}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.seconds);
    vadov::detail::setTrialSeconds(test.seconds);
    auto net = makeNetwork({20, 33, 4}, 5);
    net->setActivationFunction(1, recordingIdentity, one);
    TrainingSet set = makeSet(20, 4, 4);
    seen.clear();
    EXPECT_EQ(train(*net, set, 4, 3, 0.01, 0.5), "");
    EXPECT_EQ(seen.size() > 1, test.severalThreads) << seen.size() << " threads";
  }
}

// More members than processors: they take turns, so that most waits end asleep, in a team
// whose members each watch all the others and in a larger one that meets in rounds.
TEST_F(EveryNetworkSplits, MembersThatShareProcessorsSleepAndTrainLikeOne) {
  cpu_set_t before;
  ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
    if (CPU_ISSET(cpu, &before)) {
      CPU_SET(cpu, &two);
      ++taken;
    }
  }
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof two, &two), 0);
  const Shape shape{{20, 70, 30, 9}, 4, 3, 0.3, 0.5};
  auto reference = makeNetwork(shape.sizes, 3);
  TrainingSet referenceSet = makeSet(20, 9, shape.pairs);
  train(*reference, referenceSet, 1, shape.epochs, shape.rate, shape.momentum);
  for (int threads : {3, 8, 12}) {
    SCOPED_TRACE(threads);
    auto net = makeNetwork(shape.sizes, 3);
    TrainingSet set = makeSet(20, 9, shape.pairs);
    EXPECT_EQ(train(*net, set, threads, shape.epochs, shape.rate, shape.momentum), "");
    expectSameState(*net, *reference);
  }
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof before, &before), 0);
}

// Members are pinned to processors while they train; the caller's own affinity comes back,
// after a whole training and after one an exception ends.
TEST_F(EveryNetworkSplits, TrainingGivesTheCallerItsProcessorsBack) {
  cpu_set_t before;
  ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
  for (int failAt : {0, 3}) {
    SCOPED_TRACE(failAt);
    auto net = makeNetwork({20, 33, 4}, 5);
    TrainingSet pairs = makeSet(20, 4, 4);
    FailingSet set(pairs, failAt == 0 ? 1000 : failAt);
    train(*net, set, 4, 3, 0.3, 0.5);
    cpu_set_t after;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
  }
}
#endif

}  // namespace
