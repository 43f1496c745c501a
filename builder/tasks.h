// tasks.h -- the builder's files are independent, so they are made side by side
#pragma once

#include <functional>
#include <vector>

// Runs every task, a few at a time on worker threads; true when all succeeded. Each task
// writes its own file, so the bytes do not depend on the order.
bool RunTasks(const std::vector<std::function<bool()>> &tasks);
