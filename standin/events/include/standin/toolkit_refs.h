#pragma once
// Opaque handles of the toolkit, declared once so that the event, graphics and toolkit headers
// can all name them.

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;
using HIViewRef = ControlRef;
using HIObjectRef = ControlRef;
struct OpaqueWindowPtr;
using WindowRef = OpaqueWindowPtr*;
using WindowPtr = WindowRef;
struct OpaqueWindowGroupRef;
using WindowGroupRef = OpaqueWindowGroupRef*;
struct OpaqueMenuRef;
using MenuRef = OpaqueMenuRef*;
struct OpaqueDragRef;
using DragRef = OpaqueDragRef*;
