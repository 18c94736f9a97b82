// SPDX-License-Identifier: MIT
// MessageIndex opened by many connections at once, each of its own, as
// listings in several processes open one index file.
#include "index/MessageIndex.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempFolderTest.h"

namespace {

class MessageIndexTest : public TempFolderTest {};

// Each round makes a new file, opened by every connection together: the
// first makes the index and turns its journal into the log while the
// others read it. No connection may fail, and none may find the file
// needing to be made anew.
TEST_F(MessageIndexTest, ConnectionsOpeningANewFileAtOnceAllOpenIt) {
  constexpr int kConnections = 8;
  constexpr int kRounds = 25;
  const std::string key = Folder() + "/inbox";
  for (int round = 0; round < kRounds; ++round) {
    const std::string path = PathOf("index-" + std::to_string(round) + ".sqlite");
    std::vector<std::string> errors(kConnections), remade(kConnections);
    std::vector<std::unique_ptr<MessageIndex>> opened(kConnections);
    std::atomic<int> ready{0};
    std::vector<std::thread> connections;
    for (int c = 0; c < kConnections; ++c) {
      connections.emplace_back([&, c] {
        // All start together, so that their openings overlap.
        ready.fetch_add(1);
        while (ready.load() < kConnections) std::this_thread::yield();
        opened[c] = MessageIndex::Open(path, key, &remade[c], &errors[c]);
      });
    }
    for (std::thread& connection : connections) connection.join();
    for (int c = 0; c < kConnections; ++c) {
      EXPECT_NE(opened[c], nullptr) << "round " << round << ", connection " << c;
      EXPECT_EQ(errors[c], "") << "round " << round << ", connection " << c;
      EXPECT_EQ(remade[c], "") << "round " << round << ", connection " << c;
    }
  }
}

}  // namespace
