#pragma once
// The reference count of the layer's COM-style objects: each starts held once by its creator and
// deletes itself at its last Release. A T whose destructor is not public befriends CRefCounted<T>.

#include "platform/d3dtypes.h"

template <class T> class CRefCounted {
public:
    ULONG AddRef() { return ULONG(++m_nRef); }
    ULONG Release()
    {
        const int n = --m_nRef;
        if (n == 0)
            delete static_cast<T*>(this);
        return ULONG(n);
    }

protected:
    CRefCounted() = default;
    ~CRefCounted() = default;

private:
    int m_nRef = 1;
};
