#!/usr/bin/python3
"""Reads the ID3 tag of an MP3 file with two independent readers, mutagen and eyeD3, and prints
what each of them finds: title, show, number, genre, cover and every chapter with its times."""
import sys

import eyed3
import mutagen.id3


def with_mutagen(path):
    tag = mutagen.id3.ID3(path)
    print(f"mutagen version 2.{tag.version[1]}")
    text = lambda key: str(tag[key].text[0]) if key in tag else "-"
    print(f"mutagen title {text('TIT2')}")
    print(f"mutagen show {text('TPE1')} album {text('TALB')}")
    print(f"mutagen number {text('TRCK')} genre {text('TCON')}")
    for picture in tag.getall("APIC"):
        print(f"mutagen cover {picture.mime} type {int(picture.type)} bytes {len(picture.data)}")
    for toc in tag.getall("CTOC"):
        print(f"mutagen toc {toc.element_id} flags {int(toc.flags)} children {','.join(toc.child_element_ids)}")
    for chapter in sorted(tag.getall("CHAP"), key=lambda c: int(c.element_id[3:])):
        title = chapter.sub_frames["TIT2"].text[0] if "TIT2" in chapter.sub_frames else "-"
        print(f"mutagen chapter {chapter.element_id} {chapter.start_time}-{chapter.end_time} {title}")


def with_eyed3(path):
    audio = eyed3.load(path)
    tag = audio.tag
    print(f"eyed3 version {'.'.join(str(v) for v in tag.version)}")
    print(f"eyed3 title {tag.title}")
    print(f"eyed3 show {tag.artist} album {tag.album}")
    print(f"eyed3 number {tag.track_num[0]} genre {tag.genre.name if tag.genre else '-'}")
    for image in tag.images:
        print(f"eyed3 cover {image.mime_type} type {image.picture_type} bytes {len(image.image_data)}")
    for toc in tag.table_of_contents:
        ids = ",".join(i.decode() for i in toc.child_ids)
        print(f"eyed3 toc {toc.element_id.decode()} top {toc.toplevel} ordered {toc.ordered} children {ids}")
    for chapter in sorted(tag.chapters, key=lambda c: int(c.element_id[3:])):
        print(f"eyed3 chapter {chapter.element_id.decode()} {chapter.times[0]}-{chapter.times[1]} {chapter.title}")


if __name__ == "__main__":
    eyed3.log.setLevel("ERROR")
    with_mutagen(sys.argv[1])
    with_eyed3(sys.argv[1])
