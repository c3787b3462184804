#!/usr/bin/python3
"""Writes the fuzz targets' seeds into the folder given: a made-up Whisper model as the hub serves
one (width 8, so its conversion is float16 and needs no quantizer) in hf/, its weights as a
safetensors seed, a manifest and a hub listing of it. The whisper.cpp seed is converted from hf/
by make-seed."""
import hashlib
import json
import os
import struct
import sys

out = sys.argv[1]
d, mels, audio, text, vocabulary = 8, 80, 6, 5, 10
tensors = [("model.encoder.conv1.weight", [d, mels, 3]), ("model.encoder.conv1.bias", [d]),
           ("model.encoder.conv2.weight", [d, d, 3]), ("model.encoder.conv2.bias", [d]),
           ("model.encoder.embed_positions.weight", [audio, d]),
           ("model.encoder.layer_norm.weight", [d]), ("model.encoder.layer_norm.bias", [d]),
           ("model.decoder.embed_tokens.weight", [vocabulary, d]),
           ("model.decoder.embed_positions.weight", [text, d]),
           ("model.decoder.layer_norm.weight", [d]), ("model.decoder.layer_norm.bias", [d]),
           ("proj_out.weight", [vocabulary, d])]


def layer(at, cross):
    for a in ["self_attn"] + (["encoder_attn"] if cross else []):
        for p in ["q_proj", "k_proj", "v_proj", "out_proj"]:
            tensors.append((at + a + "." + p + ".weight", [d, d]))
            if p != "k_proj":
                tensors.append((at + a + "." + p + ".bias", [d]))
        tensors.append((at + a + "_layer_norm.weight", [d]))
        tensors.append((at + a + "_layer_norm.bias", [d]))
    tensors.extend([(at + "fc1.weight", [4 * d, d]), (at + "fc1.bias", [4 * d]), (at + "fc2.weight", [d, 4 * d]),
                    (at + "fc2.bias", [d]), (at + "final_layer_norm.weight", [d]),
                    (at + "final_layer_norm.bias", [d])])


for i in range(4):
    layer("model.encoder.layers.%d." % i, False)
layer("model.decoder.layers.0.", True)

header, data = {}, b""
for t, (name, shape) in enumerate(tensors):
    count = 1
    for n in shape:
        count *= n
    values = struct.pack("<%de" % count, *[((i + 7 * t) % 64) * 0.25 - 8 for i in range(count)])
    header[name] = {"dtype": "F16", "shape": shape, "data_offsets": [len(data), len(data) + len(values)]}
    data += values
header["__metadata__"] = {"format": "pt"}
text_header = json.dumps(header, separators=(",", ":")).encode()
weights = struct.pack("<Q", len(text_header)) + text_header + data

hf = os.path.join(out, "hf")
for folder in [hf] + [os.path.join(out, "corpus", k) for k in ("whisper", "safetensors", "manifest", "listing")]:
    os.makedirs(folder, exist_ok=True)
files = {
    "config.json": json.dumps({"model_type": "whisper", "vocab_size": vocabulary, "max_source_positions": audio,
                               "d_model": d, "encoder_attention_heads": 2, "encoder_layers": 4,
                               "max_target_positions": text, "decoder_attention_heads": 2, "decoder_layers": 1,
                               "num_mel_bins": mels}).encode(),
    "vocab.json": json.dumps({"!": 0, "a": 1, "\u0120the": 2, "\u010a": 3, "\u00e9": 4, "um": 5,
                              "<|endoftext|>": 6}).encode(),
    "preprocessor_config.json": json.dumps({"feature_size": mels, "n_fft": 400, "mel_filters": [
        [round(b * 0.001 + m, 3) for b in range(201)] for m in range(mels)]}).encode(),
    "model.safetensors": weights,
}
listing = []
for name, body in files.items():
    with open(os.path.join(hf, name), "wb") as f:
        f.write(body)
    entry = {"type": "file", "path": name, "size": len(body),
             "oid": hashlib.sha1(b"blob %d\0" % len(body) + body).hexdigest()}
    if name.endswith(".safetensors"):
        entry["lfs"] = {"oid": hashlib.sha256(body).hexdigest(), "size": len(body), "pointerSize": 134}
    listing.append(entry)
listing.append({"type": "file", "path": "README.md", "size": 12, "oid": "0" * 40})
with open(os.path.join(out, "corpus", "safetensors", "model.safetensors"), "wb") as f:
    f.write(weights)
with open(os.path.join(out, "corpus", "listing", "tree.json"), "w") as f:
    json.dump(listing, f)
manifest = {"repo": "openai/whisper-tiny.en", "revision": "0123456789abcdef0123456789abcdef01234567",
            "sources": [{"name": e["path"], "size": e["size"], "sha256": hashlib.sha256(files[e["path"]]).hexdigest()}
                        for e in listing if e["path"] in files],
            "sha256": "ab" * 32, "damaged": False, "checkedSize": 123456, "checkedTime": 1700000000123456789,
            "info": {"kind": "tiny", "multilingual": False, "size": 123456, "vocabulary": 51864, "audioLayers": 4,
                     "textLayers": 4, "mels": 80}}
with open(os.path.join(out, "corpus", "manifest", "manifest.json"), "w") as f:
    json.dump(manifest, f, indent=2)
