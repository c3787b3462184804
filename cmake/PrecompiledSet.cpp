// A set of precompiled headers is made by compiling this empty file; it holds nothing of its own.
