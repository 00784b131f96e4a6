#pragma once

// The keys the editor passes to its controls. Digits and letters are consecutive: digit d is
// kKeyDigit0 + d, letter c (either case) kKeyA + (c − 'A').
enum IKeyCode : int
{
    kKeySpace = 0,
    kKeyUp = 1,
    kKeyDown = 2,
    kKeyLeft = 3,
    kKeyRight = 4,
    kKeyDigit0 = 5,
    kKeyDigit9 = 14,
    kKeyA = 15,
    kKeyZ = 40,
};
