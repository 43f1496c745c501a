// version.h -- which game this is: its release, and the commit it was built from
#pragma once

extern const char kGameVersion[]; // "1.0.0": the top-level project()'s version
// The git commit the build was made from, with ", with local changes" when the tree
// differed from it; empty when built outside a git checkout.
extern const char kGameCommit[];
