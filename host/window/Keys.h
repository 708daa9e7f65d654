// Virtual key codes of the window messages: the numbering the window code and game scripts expect.
#pragma once

namespace host::window::key
{
constexpr int LButton = 0x01;
constexpr int RButton = 0x02;
constexpr int Back = 0x08;
constexpr int Tab = 0x09;
constexpr int Clear = 0x0C;
constexpr int Return = 0x0D;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Menu = 0x12; // Alt
constexpr int Pause = 0x13;
constexpr int Capital = 0x14;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int Prior = 0x21;
constexpr int Next = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Snapshot = 0x2C;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
constexpr int Digit0 = 0x30; // '0'..'9' follow in order
constexpr int A = 0x41;      // 'A'..'Z' follow in order
constexpr int LWin = 0x5B;
constexpr int RWin = 0x5C;
constexpr int Apps = 0x5D;
constexpr int Numpad0 = 0x60; // numpad 0..9 follow in order
constexpr int Multiply = 0x6A;
constexpr int Add = 0x6B;
constexpr int Subtract = 0x6D;
constexpr int Decimal = 0x6E;
constexpr int Divide = 0x6F;
constexpr int F1 = 0x70; // F1..F24 follow in order
constexpr int F4 = 0x73;
constexpr int NumLock = 0x90;
constexpr int Scroll = 0x91;
constexpr int Semicolon = 0xBA;
constexpr int Plus = 0xBB;
constexpr int Comma = 0xBC;
constexpr int Minus = 0xBD;
constexpr int Period = 0xBE;
constexpr int Slash = 0xBF;
constexpr int Grave = 0xC0;
constexpr int LeftBracket = 0xDB;
constexpr int Backslash = 0xDC;
constexpr int RightBracket = 0xDD;
constexpr int Quote = 0xDE;
} // namespace host::window::key
