#!/usr/bin/python3
"""PNG pictures for scripts/wayland-games: the game's own screenshots and the compositor's. Runs on Debian's own
Python (python3-pil).

  png_pictures.py size <picture.png>
      Prints the picture's width and height.
  png_pictures.py shows <screen.png> <game.png>
      Whether the screen shows the game's picture over the whole of it, pixel for pixel: the two have one size, and
      of a grid of points over the picture at least 95 percent are alike (the pointer may cover a few); prints the
      share, fails otherwise.
  png_pictures.py painted <shot.png> <picture file> <left,top,width,height>...
      Whether the shot shows the game's own picture file, scaled to the whole shot, in each of the picture's areas
      (in the file's pixels) that stay still: of each, at least 90 percent of the pixels alike; prints the shares,
      fails otherwise. It anchors the screenshots that later ones are compared with: a game that draws nothing,
      black or a frozen frame fails it.
"""
import sys

from PIL import Image


def shows(screen_path, game_path):
    screen = Image.open(screen_path).convert("RGB")
    game = Image.open(game_path).convert("RGB")
    if screen.size != game.size:
        print(f"the screen is {screen.size[0]} x {screen.size[1]}, the game's picture {game.size[0]} x {game.size[1]}")
        return 1
    width, height = game.size
    alike = total = 0
    for y in range(height // 64, height, height // 32):
        for x in range(width // 64, width, width // 32):
            a = game.getpixel((x, y))
            b = screen.getpixel((x, y))
            alike += all(abs(a[i] - b[i]) <= 24 for i in range(3))
            total += 1
    share = alike * 100 // total
    print(f"{share}% of the points alike")
    return 0 if share >= 95 else 1


def painted(shot_path, picture_path, areas):
    shot = Image.open(shot_path).convert("RGB")
    picture = Image.open(picture_path).convert("RGB")
    scale_x, scale_y = shot.size[0] / picture.size[0], shot.size[1] / picture.size[1]
    failed = False
    for left, top, width, height in areas:
        alike = 0
        for y in range(top, top + height):
            for x in range(left, left + width):
                a = picture.getpixel((x, y))
                b = shot.getpixel((int((x + 0.5) * scale_x), int((y + 0.5) * scale_y)))
                alike += all(abs(a[i] - b[i]) <= 16 for i in range(3))
        share = alike * 100 // (width * height)
        print(f"{left},{top},{width},{height} of {picture_path.split('/')[-1]}: {share}% alike")
        failed = failed or share < 90
    return 1 if failed else 0


def main(args):
    if len(args) == 2 and args[0] == "size":
        print(*Image.open(args[1]).size)
        return 0
    if len(args) == 3 and args[0] == "shows":
        return shows(args[1], args[2])
    if len(args) >= 4 and args[0] == "painted":
        return painted(args[1], args[2], [tuple(int(v) for v in area.split(",")) for area in args[3:]])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
