#pragma once
// The model side of the layer's controls: a control answers its messages in
// HandleMessage(msg, wParam, lParam, result); Send is the call for code that holds the model.

#include "platform/wintypes.h"

template <class TControl>
class CControlModel {
public:
    // HandleMessage's result, or 0 for a message the control leaves to DefWindowProc.
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        LRESULT result = 0;
        static_cast<TControl*>(this)->HandleMessage(msg, wParam, lParam, result);
        return result;
    }
};
