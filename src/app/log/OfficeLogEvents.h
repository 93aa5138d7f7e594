#pragma once
// Operator log events of the office's life.
namespace miradel {

inline constexpr int kEventProgramStart = 0;
inline constexpr int kEventProgramEnd = 1;
inline constexpr int kEventOperatorLogin = 2;
inline constexpr int kEventStateError = 3;
inline constexpr int kEventCollection = 4;

}  // namespace miradel
