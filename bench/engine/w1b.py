a = [""] * 10
s = ""
i = 1
while i < 300000:
    if i % 7 == 0:
        s = s + "a"
    k = i % 10 + 1
    a[k - 1] = i
    t = a[k - 1] + 1
    i = i + 1
print(str(len(s)) + " " + str(t))
