# Inside a function, where Python grows the text in place (at the top level of a module
# s = s + "a" builds a new text every time).
def main():
    s = ""
    i = 0
    while i < SIZE:
        s = s + "a"
        i = i + 1
    j = 0
    while j < 1000:
        n = len(s)
        p = s.find("b")
        if p >= 0:
            p = p + 1
        j = j + 1
    print(str(n) + " " + str(p))


main()
