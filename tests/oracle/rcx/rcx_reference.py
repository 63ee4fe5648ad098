#!/usr/bin/env python3
"""Independent model of the RCx cipher, written from its description, used to make the
known-answer vectors in foundation/rcx_test.cpp. Run it and paste the printed lines."""

INITIAL, MULTIPLIER, MODULUS, ADDEND = 0x3C6EF372, 0x1ED, 0x7FFFFFFF, 11


def schedule(key: bytes):
    perm = list(range(256))
    derived = []
    r = INITIAL
    for n in range(256):
        k = (key[n % len(key)] if key else 0) ^ (r & 0xFF)
        derived.append(k)
        r = ((r + k * MULTIPLIER) & 0xFFFFFFFF) % MODULUS + ADDEND
        r &= 0xFFFFFFFF
    f = (r >> 8) & 0xFF
    t = r & 0xFF
    for n in range(256):
        t = (t + perm[n] + derived[n]) & 0xFF
        perm[n], perm[t] = perm[t], perm[n]
    return {"perm": perm, "i": 0, "j": 0, "f": f}


def crypt(state, data: bytes, encrypt: bool) -> bytes:
    perm = state["perm"]
    out = bytearray()
    for x in data:
        state["i"] = (state["i"] + 1) & 0xFF
        i = state["i"]
        t = perm[i]
        state["j"] = (state["j"] + t) & 0xFF
        j = state["j"]
        perm[i] = perm[j] ^ state["f"]
        perm[j] = (t - state["f"]) & 0xFF
        y = x ^ perm[(t + perm[i]) & 0xFF]
        out.append(y)
        state["f"] ^= x if encrypt else y
    return bytes(out)


VECTORS = [
    (b"52qk7701m", b"0211123456"),
    (b"sapphire", b"hx9w"),
    (b"k", bytes(range(16))),
    (b"", b"abc"),
]

if __name__ == "__main__":
    for key, plain in VECTORS:
        cipher = crypt(schedule(key), plain, True)
        assert crypt(schedule(key), cipher, False) == plain
        print(f'{{"{key.hex()}", "{plain.hex()}", "{cipher.hex()}"}},')
