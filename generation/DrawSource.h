#pragma once

#include <juce_core/juce_core.h>

// The three kinds of draw the generators make. In the plug-in every draw comes from the
// processor's one juce::Random (JuceDrawSource); tests substitute scripted values to fix
// the choices a generator makes.
class DrawSource
{
public:
    virtual ~DrawSource() = default;

    virtual float nextFloat() = 0;       // uniform in [0, 1)
    virtual int nextInt (int n) = 0;     // uniform in 0 .. n - 1, for n > 0
    virtual bool nextBool() = 0;         // true or false with equal chance
};

// Draws from a juce::Random that the caller owns and keeps alive.
class JuceDrawSource final : public DrawSource
{
public:
    explicit JuceDrawSource (juce::Random& randomToUse) noexcept : random (randomToUse) {}

    float nextFloat() override      { return random.nextFloat(); }
    int nextInt (int n) override    { return random.nextInt (n); }
    bool nextBool() override        { return random.nextBool(); }

private:
    juce::Random& random;
};
