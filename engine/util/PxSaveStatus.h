#pragma once
// The outcome of writing a save slot.

enum class PxSaveStatus { SUCCESS, PENDING, ERROR };
