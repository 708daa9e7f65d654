// What the overlay's sources share.
#pragma once

// The tag of the overlay's log lines.
inline constexpr const char* DEBUG_LOG_TAG = "DebugUI";

// Bytes to the megabytes the reports show.
inline constexpr float BYTES_TO_MB = 1.0f / 1048576.0f;

// Whether the game runs with the overlay enabled (debug_mode in its settings).
bool isDebugMode();
