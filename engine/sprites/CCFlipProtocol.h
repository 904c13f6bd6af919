#pragma once
// What the flip actions (CCFlipX, CCFlipY) send to their target: a sprite
// mirrors its picture horizontally or vertically.

// Mixed into core::Object subclasses; not an object of its own.
class CCFlipProtocol {
public:
    virtual void setFlipX(bool flipX) = 0;
    virtual void setFlipY(bool flipY) = 0;

protected:
    ~CCFlipProtocol() = default;
};
