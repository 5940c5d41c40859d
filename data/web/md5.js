// MD5Hex: the one-block MD5 of the web login. The MD5 compression function
// over exactly one 512-bit block, packed from the character codes by the
// server's own rule (not the standard padding), so that the page and the
// server compute the same hash for every text, also those of 56-63
// characters, which standard MD5 would spread over two blocks.
function MD5Hex(text) {
  if (text.length > 63) throw new RangeError("MD5Hex: the text does not fit one block");
  // A text of hex digits as its value and its number of digits: up to four
  // digits are a signed 16-bit number, five to eight the word's pattern.
  function word(value, digits) {
    return digits <= 4 ? ((value << 16) >> 16) >>> 0 : value >>> 0;
  }
  var x = [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0];
  var k = 0, n = 0, value = 0, digits = 0;
  for (var i = 0; i < text.length; i++) {
    var code = text.charCodeAt(i);
    if (code > 255) throw new RangeError("MD5Hex: a character above code 255");
    // The character's hex digits (one below 16) go in front of those so far.
    value = (value | (code << (4 * digits))) >>> 0;
    digits += code < 16 ? 1 : 2;
    if (++n === 4) {
      x[k++] = word(value, digits);
      n = 0; value = 0; digits = 0;
    }
  }
  x[k] = word((0x80 << (4 * digits)) | value, digits + 2);
  x[14] = text.length * 8;

  var T = [
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391
  ];
  var S = [7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21];
  var a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;
  for (var j = 0; j < 64; j++) {
    var round = j >> 4, f, g;
    if (round === 0) { f = (b & c) | (~b & d); g = j; }
    else if (round === 1) { f = (b & d) | (c & ~d); g = (5 * j + 1) % 16; }
    else if (round === 2) { f = b ^ c ^ d; g = (3 * j + 5) % 16; }
    else { f = c ^ (b | ~d); g = (7 * j) % 16; }
    var sum = (a + f + x[g] + T[j]) >>> 0;
    var s = S[round * 4 + (j % 4)];
    var next = (b + ((sum << s) | (sum >>> (32 - s)))) >>> 0;
    a = d; d = c; c = b; b = next;
  }
  function hex(w) {
    var out = "";
    for (var i = 0; i < 4; i++) out += ((w >>> (8 * i)) & 0xff).toString(16).padStart(2, "0");
    return out;
  }
  return hex((a + 0x67452301) >>> 0) + hex((b + 0xefcdab89) >>> 0) + hex((c + 0x98badcfe) >>> 0) + hex((d + 0x10325476) >>> 0);
}
