#pragma once
// Which part of an image a wave effect moves: all of it, the start fading out, or the end fading in.

enum class PxWaveMode { ALL, START, END };
