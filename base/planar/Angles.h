// planar: the angle conversion the rotations share.
#pragma once

namespace planar
{

inline constexpr double kDegreesToRadians = 0.017453292519943295;

} // namespace planar
