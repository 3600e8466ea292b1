"""The benchmark drawings with Python's turtle module, drawing without animation."""
import sys
import turtle

screen = turtle.Screen()
screen.setup(800, 600)
screen.tracer(0, 0)
t = turtle.Turtle()
t.hideturtle()
if sys.argv[1] == "spiral":
    for i in range(1, 10001):
        t.forward(i * 0.028)
        t.right(91)
else:
    t.penup()
    for i in range(1, 2001):
        t.goto(i * 37 % 760 - 380, i * 53 % 560 - 280)
        t.dot(40)
screen.update()
turtle.bye()
