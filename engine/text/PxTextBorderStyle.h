#pragma once
// How a text's border is drawn: offset copies of the text in the border colour.

enum class PxTextBorderStyle { NONE, SHADOW, OUTLINE, OUTLINE_FAST };
