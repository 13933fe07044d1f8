/*
 * Keeps the thread and failure counts in process-wide atomics, updated without a lock; Read loads
 * them one after another, not as one snapshot.
 */
#include "ThreadCensus.h"

#include <atomic>

namespace q418 {

namespace {

std::atomic<int> g_started{0}, g_alive{0}, g_most{0}, g_failures{0}, g_takenOver{0};
std::atomic<void (*)()> g_hook{nullptr};

}  // namespace

ThreadCounts ThreadCensus::Read() {
  ThreadCounts c;
  c.started = g_started.load();
  c.alive = g_alive.load();
  c.most = g_most.load();
  c.failures = g_failures.load();
  c.takenOver = g_takenOver.load();
  return c;
}

void ThreadCensus::Reset() {
  g_started = 0;
  // Threads still running count towards the new peak: with 3 alive it restarts at 3.
  g_most = g_alive.load();
  g_failures = 0;
  g_takenOver = 0;
}

void ThreadCensus::OnStart(void (*hook)()) { g_hook = hook; }

void ThreadCensus::Failed() { ++g_failures; }

void ThreadCensus::TakenOver() { ++g_takenOver; }

ThreadCensus::Alive::Alive() {
  ++g_started;
  const int now = ++g_alive;
  int most = g_most.load();
  // A failed exchange reloads most, so the loop ends once the peak is at least now.
  while (most < now && !g_most.compare_exchange_weak(most, now)) {
  }
  if (void (*hook)() = g_hook.load()) hook();
}

ThreadCensus::Alive::~Alive() { --g_alive; }

}  // namespace q418
