#include "connection_table.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace quorvale::shell {
namespace {

// A socket pair per connection: the table holds one end; the other shows whether it was cut.
struct Pair {
  int held = -1;
  int peer = -1;
  Pair() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      held = fds[0];
      peer = fds[1];
    }
  }
  ~Pair() {
    ::close(held);
    ::close(peer);
  }
  bool cut() const {
    pollfd fd{peer, POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;  // the held end was shut down: its peer reads the end
  }
};

TEST(ConnectionTable, ANewcomerCutsTheConnectionThatGivesWayMostEasily) {
  using P = ConnectionPhase;
  const struct {
    const char* what;
    std::vector<P> phases;  // of the connections already in, in order of acceptance
    int cut;                // which one the newcomer cuts; -1: the newcomer is refused
  } cases[] = {
      {"the longest idle first", {P::Receiving, P::Idle, P::Idle}, 1},
      {"a dawdling sender before a page file", {P::ServingFile, P::Receiving, P::ServingFile}, 1},
      {"the oldest page file", {P::ServingFile, P::RunningCommand, P::ServingFile}, 0},
      {"never a command", {P::RunningCommand, P::RunningCommand, P::RunningCommand}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConnectionTable table(c.phases.size());
    std::vector<Pair> pairs(c.phases.size() + 1);
    for (std::size_t i = 0; i < c.phases.size(); ++i) {
      ASSERT_TRUE(table.admit(pairs[i].held, table.take_ticket()));
      table.set_phase(pairs[i].held, c.phases[i]);
    }
    EXPECT_EQ(table.admit(pairs.back().held, table.take_ticket()), c.cut >= 0);
    for (std::size_t i = 0; i < c.phases.size(); ++i)
      EXPECT_EQ(pairs[i].cut(), static_cast<int>(i) == c.cut) << i;
    EXPECT_EQ(table.size(), c.phases.size());
  }
}

// Threads may admit connections out of order: the place follows acceptance, not admission.
TEST(ConnectionTable, IdleConnectionsGiveWayInTheOrderTheyWereAccepted) {
  ConnectionTable table(2);
  Pair first, second, third;
  const auto first_ticket = table.take_ticket();
  const auto second_ticket = table.take_ticket();
  ASSERT_TRUE(table.admit(second.held, second_ticket));
  ASSERT_TRUE(table.admit(first.held, first_ticket));
  table.set_phase(first.held, ConnectionPhase::Idle);  // no change: keeps its place
  ASSERT_TRUE(table.admit(third.held, table.take_ticket()));
  EXPECT_TRUE(first.cut());
  EXPECT_FALSE(second.cut());
}

TEST(ConnectionTable, ClosingCutsEveryoneAndAdmitsNoMore) {
  ConnectionTable table(4);
  Pair a, b, late;
  ASSERT_TRUE(table.admit(a.held, table.take_ticket()));
  ASSERT_TRUE(table.admit(b.held, table.take_ticket()));
  table.set_phase(b.held, ConnectionPhase::RunningCommand);
  table.close_all();
  EXPECT_TRUE(a.cut());
  EXPECT_TRUE(b.cut());
  EXPECT_FALSE(table.admit(late.held, table.take_ticket()));
  EXPECT_FALSE(late.cut());
}

}  // namespace
}  // namespace quorvale::shell
