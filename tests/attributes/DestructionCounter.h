#pragma once

// An attribute object that counts its destructions, so that a member released too early, too
// often or never shows as a count and not only under a sanitizer.
template <class Base> class DestructionCounter : public Base {
public:
    explicit DestructionCounter(int* destroyed) : m_destroyed(destroyed) {}
    ~DestructionCounter() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};
