// A render target drawn over the whole current target. The quad's corners arrive in clip space;
// its texture coordinates run top-down as on Direct3D, and YUV turns them the right way up for
// the target being read (v' = YUV.x * v + YUV.y). TexelOffset moves the corners by half a pixel
// where the driver samples texel corners.
//
// The quad is drawn twice, the second time from its mesh buffer, whose corners are blue; only
// the first draw lands on the target, the second is placed wholly outside the clip volume, so a
// screen pass costs one fill of the target instead of two and the picture stays the same.
// Inset cuts that much of the target off its left, bottom, right and top (fractions of the
// target): a pass that needs only part of its target fills only that part, each pixel reading
// what it reads when the quad covers the whole target. It is 0 where no callback sets it.
//
// The pixel stage is the glow's shrinking copy: each pixel of the quarter-size target takes the
// mean of its whole 4 x 4 block of the scene (four bilinear taps, each the mean of 2 x 2 texels),
// so a thin bright line counts the same wherever it lies in its block, and keeps only the part
// brighter than the threshold, judged by luminance so that a hue stays the hue it was. The result
// is scaled to the full 8-bit range; the bloom pass scales it back.
uniform vec2 TexelOffset;
uniform ivec2 YUV;
uniform vec4 Inset;
uniform sampler2D ScreenMap;

varying vec2 screenCoord;

#ifdef VERTEX_SHADER
void main_v()
{
    bool second = gl_Color.b > 0.5 && gl_Color.r < 0.5;
    vec2 corner = gl_Vertex.xy;
    vec2 uv = gl_MultiTexCoord0.xy;
    if (Inset != vec4(0.0)) {
        // Only a whole-target quad is ever cut: its corner's place on the target, 0 to 1 from
        // the first texel, and its texture coordinates, which run from the top left.
        vec2 place = mix(Inset.xy, 1.0 - Inset.zw, gl_Vertex.xy * 0.5 + 0.5);
        corner = place * 2.0 - 1.0;
        uv = vec2(place.x, 1.0 - place.y);
    }
    gl_Position = second ? vec4(3.0, 3.0, 0.0, 1.0) : vec4(corner + TexelOffset, 0.0, 1.0);
    screenCoord = vec2(uv.x, float(YUV.x) * uv.y + float(YUV.y));
}
#endif

#ifdef FRAGMENT_SHADER
const float kThreshold = 0.8;

vec3 brightPart(vec3 c)
{
    float luminance = dot(c, vec3(0.2126, 0.7152, 0.0722));
    return c * (max(luminance - kThreshold, 0.0) / (max(luminance, 0.0001) * (1.0 - kThreshold)));
}

void main_f()
{
    // A target pixel spans four source texels each way; a quarter of that step is one texel.
    vec2 texel = 0.25 * vec2(dFdx(screenCoord.x), dFdy(screenCoord.y));
    vec3 block = texture2D(ScreenMap, screenCoord + vec2(-texel.x, -texel.y)).rgb;
    block += texture2D(ScreenMap, screenCoord + vec2(texel.x, -texel.y)).rgb;
    block += texture2D(ScreenMap, screenCoord + vec2(-texel.x, texel.y)).rgb;
    block += texture2D(ScreenMap, screenCoord + vec2(texel.x, texel.y)).rgb;
    gl_FragColor = vec4(min(brightPart(0.25 * block), vec3(1.0)), 1.0);
}
#endif
